#pragma once

#include "db/Value.h"

#include <QString>
#include <QStringView>
#include <cstdint>

namespace db {
class TTable;
}

namespace data {

// The field of a table's current row that a value was read from: a stored value whose type cannot
// be read as asked keeps the conversion's message, and the field's and the file's lines follow it.
struct ReadFrom {
    QStringView field;
    const db::TTable& table;
};

// Reading a stored value as text: a text as stored, a number as its digits; no value raises
// "Could not convert variant of type (Null) into type (String)".
QString VarToStr(const db::Value& value);

// Reading a stored value as a whole number: a number rounded half to even (outside the 32-bit range
// "Range check error"); a text converted as a whole-number field converts it.
std::int32_t VarToInt(const db::Value& value);
std::int32_t VarToInt(const db::Value& value, const ReadFrom& from);

// A stored value against a typed text: equal only when character for character the same.
bool VarEquals(const db::Value& stored, const QString& typed);

// A stored name against a typed one: character for character, except that the two forms of yeh
// and of kaf are one letter (core::LetterFold), so that a name kept from the Windows code page is
// found as a Persian keyboard types it.
bool NameEquals(const db::Value& stored, const QString& typed);

// A stored value against a whole number; a stored text is read as a real number first.
bool VarEquals(const db::Value& stored, std::int32_t number);
bool VarEquals(const db::Value& stored, std::int32_t number, const ReadFrom& from);

} // namespace data
