#pragma once

#include "reports/ReportItem.h"

#include <QList>
#include <QStringList>

namespace reports {

// A horizontal strip of a page, as tall as its height, laid out whole on one page.
struct Band {
    double height = 0.0; // mm
    QList<ReportItem> items;
    bool present = false; // the report file has this band
    // Detail only: a row without value in every one of these columns is no line of the report (it
    // stands for its group alone, as a student without a course does).
    QStringList skipEmpty;
};

} // namespace reports
