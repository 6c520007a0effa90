#pragma once

#include "reports/ReportDocument.h"
#include "reports/TextDrawing.h"

#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QPointF>
#include <utility>

class QPainter;

namespace reports {

// Paints laid-out pages onto any device: the preview, a printer, a PDF file. Everything is drawn
// at one reference resolution and scaled to the device, so text is measured alike on all of
// them; the page count is filled in as the PDF writer fills it in (TextDrawing).
class PagePainter {
public:
    static constexpr double kReferenceDotsPerMm = 1200.0 / 25.4;

    explicit PagePainter(const ReportDocument& document);

    // Paints one page (0-based) with the sheet's top left corner at origin, in device units.
    void Paint(QPainter& painter, int page, double dotsPerMm, QPointF origin = {}) const;

private:
    // A one-line text shaped once: the same labels, names and numbers come back on every page,
    // and shaping is most of the cost of painting.
    struct ShapedLine {
        QList<QGlyphRun> runs;
        double left = 0.0;
        double width = 0.0;
        double height = 0.0;
    };
    const ShapedLine& Shape(int font, const QString& text, Qt::LayoutDirection direction) const;
    void DrawText(QPainter& painter, const DrawOp& op, const QString& text) const;

    const ReportDocument& document_;
    QList<QFont> fonts_;
    TextDrawing text_;
    mutable QHash<TextDrawing::Key, ShapedLine> shaped_;
};

} // namespace reports
