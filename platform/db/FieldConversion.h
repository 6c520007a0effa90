#pragma once

#include "db/FieldDef.h"
#include "db/Value.h"

namespace db {

// How a field takes a written value: a text field keeps at most its size in characters, a
// whole-number field reads a text with the typed-integer grammar and refuses what lies outside its
// type's range.
class FieldConversion {
public:
    static Value Convert(const FieldDef& field, const Value& value);
    // The leading characters of a text that fit a text field of the given size; a character made of
    // two UTF-16 units is kept or cut whole.
    static QString Cut(const QString& text, int size);
    // The text with every lone half of a surrogate pair replaced by U+FFFD.
    static QString WholeCharacters(QString text);
};

} // namespace db
