#pragma once

#include <QColor>
#include <QLineF>
#include <QRectF>
#include <QString>
#include <Qt>

namespace reports {

// One drawing operation of a laid-out page, in millimetres from the sheet's top left corner.
struct DrawOp {
    enum class Kind { Text, Line, Box };

    // Stands in a laid-out text for the page count, which is known only once every page is laid
    // out; the painter puts the count in its place.
    static constexpr QChar kPageCount = QChar(0xE000);

    Kind kind = Kind::Text;
    QRectF rect;
    QLineF line;
    QString text;
    int font = 0;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter; // physical, never mirrored
    Qt::LayoutDirection direction = Qt::LeftToRight;
    bool hasPageCount = false;
    double penWidth = 0.0; // mm; 0 draws no outline
    QColor pen = Qt::black;
    QColor fill; // invalid: no fill
};

} // namespace reports
