/*
 * Turns stored values into texts and 32-bit numbers and compares them with typed ones. The public
 * overloads differ only in whether they pass a ReadFrom, and both kinds end in ToInt or
 * EqualsNumber, which choose by the kind of the value. Conversions to a whole number pass through
 * InRange, while comparisons neither round nor check a range.
 */
#include "data/Variants.h"

#include "core/Exception.h"
#include "core/IntegerText.h"
#include "core/RealText.h"
#include "db/TTable.h"

#include <cmath>
#include <limits>

namespace data {
namespace {

// Returns the error for the caller to throw. The field's line is added only when a place is given,
// and the file's line only when the table has one to tell.
core::Exception CannotConvert(const QString& from, const QString& to,
                              const ReadFrom* place = nullptr) {
    QString message =
        QStringLiteral("Could not convert variant of type (%1) into type (%2)").arg(from, to);
    if (place != nullptr) {
        message += QStringLiteral("\nField: %1").arg(place->field);
        if (const QString where = place->table.StorageLine(); !where.isEmpty())
            message += u'\n' + where;
    }
    return core::Exception(message, QStringLiteral("EVariantTypeCastError"));
}

core::Exception RangeCheck() {
    return core::Exception(QStringLiteral("Range check error"), QStringLiteral("ERangeError"));
}

std::int32_t InRange(double number) {
    // Written as a negated test so that NaN, for which every comparison is false, is refused too.
    // The cast below is undefined for numbers outside the range.
    if (!(number >= std::numeric_limits<std::int32_t>::min() &&
          number <= std::numeric_limits<std::int32_t>::max()))
        throw RangeCheck();
    return static_cast<std::int32_t>(number);
}

std::int32_t ToInt(const db::Value& value, const ReadFrom* from) {
    switch (value.kind()) {
    case db::Value::Kind::Null:
        throw CannotConvert(value.TypeName(), QStringLiteral("Integer"));
    case db::Value::Kind::Integer:
        // A double holds every 32-bit number exactly, so the detour changes no value that passes
        // the check.
        return InRange(static_cast<double>(value.Integer()));
    case db::Value::Kind::Real:
        // Rounded to the nearest whole number, a half going to the even neighbour.
        return InRange(std::nearbyint(value.Real()));
    case db::Value::Kind::Text: {
        const core::IntegerText::Result r = core::IntegerText::Parse(value.Text());
        if (r.status == core::IntegerText::Status::Invalid)
            throw CannotConvert(value.TypeName(), QStringLiteral("Boolean"), from);
        // Only Invalid was stopped above. An OutOfRange text such as "3000000000" arrives here
        // with its value and raises the range check error instead.
        return InRange(static_cast<double>(r.value));
    }
    }
    return 0;
}

bool EqualsNumber(const db::Value& stored, std::int32_t number, const ReadFrom* from) {
    switch (stored.kind()) {
    case db::Value::Kind::Null:
        // No value equals no number, not even 0, and raises nothing, unlike ToInt.
        return false;
    case db::Value::Kind::Integer:
        return stored.Integer() == number;
    case db::Value::Kind::Real:
        // Compared without rounding: a stored 2.5 does not equal 2, although ToInt reads it as 2.
        return stored.Real() == static_cast<double>(number);
    case db::Value::Kind::Text: {
        const std::optional<double> real = core::ParseReal(stored.Text());
        if (!real)
            throw CannotConvert(stored.TypeName(), QStringLiteral("Double"), from);
        // The text counts by its number, so "12.0" equals 12.
        return *real == static_cast<double>(number);
    }
    }
    return false;
}

} // namespace

QString VarToStr(const db::Value& value) {
    if (std::optional<QString> text = value.AsText())
        return *std::move(text);
    throw CannotConvert(value.TypeName(), QStringLiteral("String"));
}

bool VarEquals(const db::Value& stored, const QString& typed) {
    return stored.ReadsAs(typed);
}

bool NameEquals(const db::Value& stored, const QString& typed) {
    return stored.ReadsAs(typed, db::TextMatch::Name);
}

std::int32_t VarToInt(const db::Value& value) {
    return ToInt(value, nullptr);
}

std::int32_t VarToInt(const db::Value& value, const ReadFrom& from) {
    return ToInt(value, &from);
}

bool VarEquals(const db::Value& stored, std::int32_t number) {
    return EqualsNumber(stored, number, nullptr);
}

bool VarEquals(const db::Value& stored, std::int32_t number, const ReadFrom& from) {
    return EqualsNumber(stored, number, &from);
}

} // namespace data
