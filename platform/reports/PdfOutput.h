#pragma once

#include "reports/ReportDocument.h"

#include <QString>

namespace reports {

// Writes laid-out pages to a PDF file, fonts embedded. The file appears whole or not at all.
class PdfOutput {
public:
    static void Write(const ReportDocument& document, const QString& path);
};

} // namespace reports
