#pragma once

#include "db/TTable.h"
#include "vcl/TEdit.h"

#include <QString>
#include <initializer_list>

namespace catalogue {

// The mechanics that the student and the course registration windows share; each window brings
// its own boxes, fields and message texts.
class Registration {
public:
    // A box and the field that its text is written to.
    struct Entry {
        QString field;
        const vcl::TEdit* box;
    };

    // True when every box holds at least one character; a text of blanks is not empty.
    static bool Complete(std::initializer_list<const vcl::TEdit*> boxes);

    // Walks the whole table and shows the message once for every row whose "code" equals the
    // code box's text as a whole number. The text is converted afresh for each row, so it is
    // refused only when the table has rows, and at the first of them. The table stays open, ready
    // for the append that follows.
    static bool CodeTaken(db::TTable& table, const vcl::TEdit& codeBox, const QString& message);

    // Appends one row with each box's text, unchanged, in the field given, in the order given;
    // posts it and closes the table. A field that refuses its text ends the store there: the row
    // is not posted and the table stays open.
    static void Store(db::TTable& table, std::initializer_list<Entry> entries);
};

} // namespace catalogue
