/*
 * Writes values out as text and compares them, switching on the kind so that a pooled text and one
 * held as a QString act alike. Texts are compared through TextView without a copy, while numbers
 * go by way of the digits that AsText writes.
 */
#include "db/Value.h"

#include "core/IntegerText.h"
#include "core/LetterFold.h"

namespace db {

QString Value::TypeName() const {
    switch (kind()) {
    case Kind::Null:
        return QStringLiteral("Null");
    case Kind::Integer:
        return QStringLiteral("Integer");
    case Kind::Real:
        return QStringLiteral("Double");
    case Kind::Text:
        return QStringLiteral("String");
    }
    return {};
}

std::optional<QString> Value::AsText() const {
    switch (kind()) {
    case Kind::Null:
        return std::nullopt;
    case Kind::Integer:
        return QString::number(Integer());
    case Kind::Real:
        return core::FormatGeneral(Real());
    case Kind::Text:
        return Text();
    }
    return std::nullopt;
}

bool Value::ReadsAs(QStringView text) const {
    switch (kind()) {
    case Kind::Null:
        return false;
    case Kind::Text:
        return TextView() == text;
    default:
        // Only numbers come here, and their digits are compared, not their worth: Integer 7 reads
        // as "7" but not as "07".
        return AsText() == text;
    }
}

bool Value::ReadsAs(QStringView text, TextMatch match) const {
    if (match == TextMatch::Exact)
        return ReadsAs(text);
    switch (kind()) {
    case Kind::Null:
        return false;
    case Kind::Text:
        return core::LetterFold::Equal(TextView(), text);
    default:
        // AsText can be dereferenced because Null, its one empty case, has returned above.
        return core::LetterFold::Equal(*AsText(), text);
    }
}

bool operator==(const Value& a, const Value& b) {
    // Numbers are not converted to a common kind, so Integer 1 and Real 1.0 differ.
    if (a.kind() != b.kind())
        return false;
    switch (a.kind()) {
    case Value::Kind::Null:
        return true;
    case Value::Kind::Integer:
        return a.Integer() == b.Integer();
    case Value::Kind::Real:
        return a.Real() == b.Real();
    case Value::Kind::Text:
        return a.TextView() == b.TextView();
    }
    return false;
}

} // namespace db
