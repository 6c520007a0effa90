#pragma once

#include <QSizeF>

namespace reports {

// The paper of a report and its margins, all in millimetres; the size is the sheet as it is
// printed, so a landscape page is wider than it is tall.
struct PageSetup {
    QSizeF size{210.0, 297.0};
    bool landscape = false;
    double marginLeft = 15.0;
    double marginRight = 15.0;
    double marginTop = 15.0;
    double marginBottom = 15.0;

    double ContentWidth() const { return size.width() - marginLeft - marginRight; }
};

} // namespace reports
