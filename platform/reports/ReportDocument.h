#pragma once

#include "reports/DrawOp.h"
#include "reports/FontSpec.h"

#include <QList>
#include <QSizeF>
#include <QString>
#include <vector>

namespace reports {

// The pages of one run, laid out once and painted to the preview, the printer or a PDF file.
struct ReportDocument {
    QString title;
    QSizeF pageSize; // mm, as printed
    bool landscape = false;
    QList<FontSpec> fonts;
    bool persianDigits = false; // how the painter writes the page count
    std::vector<std::vector<DrawOp>> pages;

    int PageCount() const { return static_cast<int>(pages.size()); }
};

} // namespace reports
