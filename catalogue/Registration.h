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

    // The duplicate scan and the append, as one write of the table: while it runs no other desk or
    // program adds a row, so two desks confirming the same code at once store it once and the
    // later one is told. The scan walks the whole table and finds every row whose "code" equals
    // the code box's text as a whole number, the text converted afresh for each row (so it is
    // refused only when the table has rows, and at the first of them). When none does, the row is
    // appended with each box's text, unchanged, in the field given, in the order given, posted and
    // the table closed; returns true. Otherwise nothing is written and, once the write has ended,
    // the message is shown once for every matching row; returns false. An error ends the write
    // with nothing stored (after the messages of the rows matched before it) and leaves the table
    // open.
    static bool Register(db::TTable& table, const vcl::TEdit& codeBox, const QString& takenMessage,
                         std::initializer_list<Entry> entries);

private:
    // Counts the rows that carry the code into `taken` as it walks.
    static void CountTaken(db::TTable& table, const vcl::TEdit& codeBox, int& taken);
    static void Store(db::TTable& table, std::initializer_list<Entry> entries);
};

} // namespace catalogue
