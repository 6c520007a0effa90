#pragma once

#include "db/Value.h"

#include <QString>
#include <cstdint>

namespace data {

// Reading a stored value as text: a text as stored, a number as its digits; no value raises
// "Could not convert variant of type (Null) into type (String)".
QString VarToStr(const db::Value& value);

// Reading a stored value as a whole number: a number rounded half to even (outside the 32-bit range
// "Range check error"); a text converted as a whole-number field converts it.
std::int32_t VarToInt(const db::Value& value);

// A stored value against a typed text: equal only when character for character the same.
bool VarEquals(const db::Value& stored, const QString& typed);

// A stored name against a typed one: character for character, except that the two forms of yeh
// and of kaf are one letter (core::LetterFold), so that a name kept from the Windows code page is
// found as a Persian keyboard types it.
bool NameEquals(const db::Value& stored, const QString& typed);

// A stored value against a whole number; a stored text is read as a real number first.
bool VarEquals(const db::Value& stored, std::int32_t number);

} // namespace data
