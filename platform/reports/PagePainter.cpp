/*
 * Replays the drawing operations of one page through a QPainter. The constructor turns the
 * document's font specs into QFonts in the same order, so an operation's font number indexes both
 * lists. Paint sets the device scale once and walks the operations in order; a text goes on
 * through DrawText to Shape, which keeps shaped lines for the painter's life. The document is held
 * by reference and must outlive the painter.
 */
#include "reports/PagePainter.h"

#include "reports/FontMeasure.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>
#include <cmath>

namespace reports {

namespace {

QRectF Scaled(const QRectF& mm) {
    const double k = PagePainter::kReferenceDotsPerMm;
    return {mm.x() * k, mm.y() * k, mm.width() * k, mm.height() * k};
}

} // namespace

PagePainter::PagePainter(const ReportDocument& document) : document_(document), text_(document) {
    for (const FontSpec& wanted : document.fonts) {
        fonts_.append(FontMeasure::Font(wanted));
    }
}

void PagePainter::Paint(QPainter& painter, int page, double dotsPerMm, QPointF origin) const {
    if (page < 0 || page >= document_.PageCount()) {
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The shift comes before the scale, so origin stays in device units; at 300 dots to the inch
    // the scale is 300 / 1200 = 0.25.
    painter.translate(origin);
    painter.scale(dotsPerMm / kReferenceDotsPerMm, dotsPerMm / kReferenceDotsPerMm);

    int currentFont = -1;
    for (const DrawOp& op : document_.pages[static_cast<std::size_t>(page)]) {
        switch (op.kind) {
        case DrawOp::Kind::Line: {
            QPen pen(op.pen, op.penWidth * kReferenceDotsPerMm);
            pen.setCapStyle(Qt::FlatCap);
            painter.setPen(pen);
            const double k = kReferenceDotsPerMm;
            painter.drawLine(QLineF(op.line.p1() * k, op.line.p2() * k));
            break;
        }
        case DrawOp::Kind::Box: {
            if (op.penWidth > 0.0) {
                QPen pen(op.pen, op.penWidth * kReferenceDotsPerMm);
                pen.setJoinStyle(Qt::MiterJoin);
                painter.setPen(pen);
            } else {
                // A QPen of width 0 still draws a hairline, so a box without a border needs no pen
                // at all.
                painter.setPen(Qt::NoPen);
            }
            painter.setBrush(op.fill.isValid() ? QBrush(op.fill) : QBrush(Qt::NoBrush));
            painter.drawRect(Scaled(op.rect));
            painter.setBrush(Qt::NoBrush);
            break;
        }
        case DrawOp::Kind::Text: {
            if (op.font != currentFont) {
                painter.setFont(fonts_[op.font]);
                currentFont = op.font;
            }
            // Glyph runs take the pen's colour, and a line or box may have changed it since the
            // last text, so it is set each time.
            painter.setPen(document_.fonts[op.font].color);
            DrawText(painter, op, text_.TextOf(op));
            break;
        }
        }
    }
    painter.restore();
}

// The reference points into the cache, whose next insert may move it: use it before shaping
// another text.
const PagePainter::ShapedLine& PagePainter::Shape(int font, const QString& text,
                                                  Qt::LayoutDirection direction) const {
    const TextDrawing::Key key = TextDrawing::KeyOf(font, direction, text);
    auto found = shaped_.constFind(key);
    if (found != shaped_.constEnd()) {
        return *found;
    }
    QTextLayout layout(text, fonts_[font]);
    // AlignAbsolute keeps left as left; without it Qt would mirror the alignment for right-to-left
    // text.
    QTextOption option(Qt::AlignLeft | Qt::AlignAbsolute);
    option.setTextDirection(direction);
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1e7);
    layout.endLayout();
    ShapedLine shaped;
    shaped.runs = layout.glyphRuns();
    shaped.left = line.naturalTextRect().left();
    shaped.width = line.naturalTextWidth();
    shaped.height = line.height();
    return *shaped_.insert(key, shaped);
}

void PagePainter::DrawText(QPainter& painter, const DrawOp& op, const QString& text) const {
    if (text.isEmpty()) {
        return;
    }
    // The layout has broken every text into lines that fit their boxes: each is drawn whole.
    const QRectF rect = Scaled(op.rect);
    const ShapedLine& shaped = Shape(op.font, text, op.direction);
    const QPointF origin = TextDrawing::Origin(rect, op.alignment, shaped.width, shaped.height);
    for (const QGlyphRun& run : shaped.runs) {
        // The runs' positions already include the line's ascent, so origin is the top left corner,
        // not the baseline; taking off left puts the text's natural edge there.
        painter.drawGlyphRun(origin - QPointF(shaped.left, 0.0), run);
    }
}

} // namespace reports
