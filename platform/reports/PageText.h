#pragma once

#include "reports/ReportDocument.h"

#include <QStringList>

namespace reports {

// The texts of a laid-out page as a reader takes them in: line by line from the top, and within
// a line in the page's direction (from the right on a page of mostly right-to-left texts), the
// page count filled in. What a screen reader is given of the preview's page.
class PageText {
public:
    static QStringList Lines(const ReportDocument& document, int page);
};

} // namespace reports
