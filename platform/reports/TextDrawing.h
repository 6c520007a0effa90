#pragma once

#include "reports/ReportDocument.h"

#include <QPointF>
#include <QRectF>
#include <QString>
#include <utility>

namespace reports {

// What the preview's painter and the PDF writer share in drawing a laid-out text, so that the
// screen and the paper cannot drift apart: the text with the page count filled in, the key under
// which a shaped line is kept, and where a shaped line stands in the text's box.
class TextDrawing {
public:
    // A shaped line is kept under its font, its direction and its text.
    using Key = std::pair<int, QString>;

    explicit TextDrawing(const ReportDocument& document);

    // The text of a text operation as drawn: the page count in the place of its stand-in.
    QString TextOf(const DrawOp& op) const;

    static Key KeyOf(int font, Qt::LayoutDirection direction, const QString& text);
    // The top left corner of a line this wide and tall in the box, as the alignment places it
    // (physical: left is left on the sheet whatever the text's direction).
    static QPointF Origin(const QRectF& box, Qt::Alignment alignment, double width, double height);

private:
    QString pageCount_;
};

} // namespace reports
