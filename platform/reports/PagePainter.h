#pragma once

#include "reports/ReportDocument.h"

#include <QFont>
#include <QList>
#include <QPointF>

class QPainter;

namespace reports {

// Paints laid-out pages onto any device: the preview, a printer, a PDF file. Everything is drawn
// at one reference resolution and scaled to the device, so text is measured alike on all of
// them; the page count is filled in here.
class PagePainter {
public:
    static constexpr double kReferenceDotsPerMm = 1200.0 / 25.4;

    explicit PagePainter(const ReportDocument& document);

    // Paints one page (0-based) with the sheet's top left corner at origin, in device units.
    void Paint(QPainter& painter, int page, double dotsPerMm, QPointF origin = {}) const;

private:
    const ReportDocument& document_;
    QList<QFont> fonts_;
    QString pageCount_;
};

} // namespace reports
