#pragma once

#include "reports/ReportItem.h"

#include <QList>

namespace reports {

// A horizontal strip of a page, as tall as its height, laid out whole on one page.
struct Band {
    double height = 0.0; // mm
    QList<ReportItem> items;
    bool present = false; // the report file has this band
};

} // namespace reports
