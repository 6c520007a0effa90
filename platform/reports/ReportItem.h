#pragma once

#include "reports/ContentPart.h"

#include <QColor>
#include <QLineF>
#include <QList>
#include <QRectF>

namespace reports {

// Something a band draws. Positions are millimetres inside the band; x runs from the start edge
// of the reading order, so in a right-to-left report x = 0 is the right margin.
struct ReportItem {
    enum class Kind { Text, Line, Box };
    enum class Align { Start, Center, End };
    enum class VAlign { Top, Middle, Bottom };

    // The most characters one text item holds, as written in the project and once its fields
    // are filled in: a report's texts are names and labels, and a bound keeps the shaping and
    // the writing of a line from holding the program for ever.
    static constexpr qsizetype kLongestText = 65536;

    Kind kind = Kind::Text;
    QRectF rect; // Text and Box
    QLineF line; // Line
    QList<ContentPart> content;
    int font = 0; // index into the report's font table
    Align align = Align::Start;
    VAlign valign = VAlign::Middle;
    double shrinkTo = 0.0;    // points: a text too long for one line shrinks to this size first
    double borderWidth = 0.0; // mm; 0 draws no border
    QColor borderColor = Qt::black;
    QColor fill; // invalid: no fill
};

} // namespace reports
