/*
 * Turns a written value into the kind its field stores: the field's type picks the branch, then
 * the value's own kind picks the conversion. A null passes through untouched, whatever the field.
 * Texts are mended first and then cut to size, while everything bound for a whole-number field
 * goes through one range check. A number out of range or an unreadable text raises an exception,
 * but a text that is too long is shortened silently.
 */
#include "db/FieldConversion.h"

#include "core/IntegerText.h"
#include "core/RealText.h"
#include "db/EngineError.h"

#include <cmath>

namespace db {
namespace {

core::Exception InvalidValue(const FieldDef& field) {
    return EngineError::Field(QStringLiteral("Invalid value for field '%1'").arg(field.name));
}

Value WholeNumber(const FieldDef& field, double number) {
    // Asked as "not inside the range" so that NaN, which fails each comparison, is refused as
    // well; the cast below would be undefined for it. For a SMALLINT, 32767 passes and 32768
    // raises.
    if (!(number >= field.Lowest() && number <= field.Highest()))
        throw EngineError::Field(
            QStringLiteral("%1 is not a valid value for field '%2'. The allowed range is %3 to %4")
                .arg(core::FormatGeneral(number), field.name, core::FormatGeneral(field.Lowest()),
                     core::FormatGeneral(field.Highest())));
    return Value(static_cast<std::int64_t>(number));
}

} // namespace

QString FieldConversion::WholeCharacters(QString text) {
    // Half a character cannot be stored as UTF-8: it becomes the replacement character, as the
    // window layer's boxes turn it.
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A proper pair is stepped over whole, so that its low half is not taken for a lone one on
        // the next turn.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            text[i] = QChar::ReplacementCharacter;
    }
    return text;
}

QString FieldConversion::Cut(const QString& text, int size) {
    if (size <= 0)
        return text;
    // Counts UTF-16 units while the loop counts characters: with size 2, a letter followed by a
    // pair gives 1, then 3 units, and all three are kept.
    qsizetype units = 0;
    for (int characters = 0; units < text.size() && characters < size; ++characters)
        units += (text[units].isHighSurrogate() && units + 1 < text.size() &&
                  text[units + 1].isLowSurrogate())
                     ? 2
                     : 1;
    return units >= text.size() ? text : text.left(units);
}

Value FieldConversion::Convert(const FieldDef& field, const Value& value) {
    if (value.IsNull())
        return value;
    switch (field.type) {
    case FieldDef::Type::Text:
        switch (value.kind()) {
        case Value::Kind::Text:
            return Value(Cut(WholeCharacters(value.Text()), field.size));
        case Value::Kind::Integer:
            return Value(Cut(QString::number(value.Integer()), field.size));
        default:
            return Value(Cut(core::FormatGeneral(value.Real()), field.size));
        }
    case FieldDef::Type::Integer:
    case FieldDef::Type::SmallInt:
        switch (value.kind()) {
        case Value::Kind::Integer:
            return WholeNumber(field, static_cast<double>(value.Integer()));
        case Value::Kind::Real:
            // Under the default rounding mode halves go to the even neighbour: 2.5 is stored as 2
            // and 3.5 as 4.
            return WholeNumber(field, std::nearbyint(value.Real()));
        default: {
            // The same grammar as the typed-integer conversion, so that a code that passed a
            // duplicate test is stored as that very number.
            const core::IntegerText::Result r = core::IntegerText::Parse(value.Text());
            // Other statuses go on with r.number, which the range check then judges.
            if (r.status == core::IntegerText::Status::Invalid)
                throw InvalidValue(field);
            return WholeNumber(field, r.number);
        }
        }
    case FieldDef::Type::Real:
        switch (value.kind()) {
        case Value::Kind::Integer:
            return Value(static_cast<double>(value.Integer()));
        case Value::Kind::Real:
            return value;
        default: {
            const std::optional<double> number = core::ParseReal(value.Text());
            if (!number)
                throw InvalidValue(field);
            return Value(*number);
        }
        }
    }
    return value;
}

} // namespace db
