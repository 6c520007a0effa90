/*
 * Fills the page count into laid-out texts and works out the keys and positions of shaped lines;
 * the count is turned into text once, when the object is made.
 */
#include "reports/TextDrawing.h"

#include "reports/ValueText.h"

namespace reports {

TextDrawing::TextDrawing(const ReportDocument& document)
    : pageCount_(ValueText::Number(std::int64_t{document.PageCount()}, document.persianDigits)) {}

QString TextDrawing::TextOf(const DrawOp& op) const {
    if (!op.hasPageCount) {
        return op.text;
    }
    return QString(op.text).replace(DrawOp::kPageCount, pageCount_);
}

TextDrawing::Key TextDrawing::KeyOf(int font, Qt::LayoutDirection direction, const QString& text) {
    // Font and direction share one int: font 3 gives 6 left to right and 7 right to left.
    return {font * 2 + (direction == Qt::RightToLeft ? 1 : 0), text};
}

QPointF TextDrawing::Origin(const QRectF& box, Qt::Alignment alignment, double width,
                            double height) {
    double x = box.left();
    if (alignment & Qt::AlignRight) {
        x = box.right() - width;
    } else if (alignment & Qt::AlignHCenter) {
        x = box.center().x() - width / 2.0;
    }
    // Without a vertical flag the line is centred: 4 high in a box from 10 to 20, it starts at 13.
    double y = box.center().y() - height / 2.0;
    if (alignment & Qt::AlignTop) {
        y = box.top();
    } else if (alignment & Qt::AlignBottom) {
        y = box.bottom() - height;
    }
    return {x, y};
}

} // namespace reports
