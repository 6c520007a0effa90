#pragma once

#include <QString>

namespace reports {

// One piece of a text item's content: literal text, or a value filled in when the page is laid
// out (a field, a sum or count, the row number, the page number, the date) or painted (the
// page count).
struct ContentPart {
    enum class Kind { Literal, Field, Sum, Count, Row, Page, Pages, Date };

    Kind kind = Kind::Literal;
    QString text;  // Literal: the text; Field and Sum: the column; Date: the date format
    QString scope; // Sum and Count: a group name, "report", or empty for the band's own scope
};

} // namespace reports
