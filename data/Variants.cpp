#include "data/Variants.h"

#include "core/Exception.h"
#include "core/IntegerText.h"
#include "core/RealText.h"

#include <cmath>
#include <limits>

namespace data {
namespace {

core::Exception CannotConvert(const QString& from, const QString& to) {
    return core::Exception(
        QStringLiteral("Could not convert variant of type (%1) into type (%2)").arg(from, to),
        QStringLiteral("EVariantTypeCastError"));
}

core::Exception RangeCheck() {
    return core::Exception(QStringLiteral("Range check error"), QStringLiteral("ERangeError"));
}

std::int32_t InRange(double number) {
    if (!(number >= std::numeric_limits<std::int32_t>::min() &&
          number <= std::numeric_limits<std::int32_t>::max()))
        throw RangeCheck();
    return static_cast<std::int32_t>(number);
}

} // namespace

QString VarToStr(const db::Value& value) {
    if (std::optional<QString> text = value.AsText())
        return *std::move(text);
    throw CannotConvert(value.TypeName(), QStringLiteral("String"));
}

std::int32_t VarToInt(const db::Value& value) {
    switch (value.kind()) {
    case db::Value::Kind::Null:
        throw CannotConvert(value.TypeName(), QStringLiteral("Integer"));
    case db::Value::Kind::Integer:
        return InRange(static_cast<double>(value.Integer()));
    case db::Value::Kind::Real:
        // Rounded to the nearest whole number, a half going to the even neighbour.
        return InRange(std::nearbyint(value.Real()));
    case db::Value::Kind::Text: {
        const core::IntegerText::Result r = core::IntegerText::Parse(value.Text());
        if (r.status == core::IntegerText::Status::Invalid)
            throw CannotConvert(value.TypeName(), QStringLiteral("Boolean"));
        return InRange(static_cast<double>(r.value));
    }
    }
    return 0;
}

bool VarEquals(const db::Value& stored, const QString& typed) {
    return stored.ReadsAs(typed);
}

bool NameEquals(const db::Value& stored, const QString& typed) {
    return stored.ReadsAs(typed, db::TextMatch::Name);
}

bool VarEquals(const db::Value& stored, std::int32_t number) {
    switch (stored.kind()) {
    case db::Value::Kind::Null:
        return false;
    case db::Value::Kind::Integer:
        return stored.Integer() == number;
    case db::Value::Kind::Real:
        return stored.Real() == static_cast<double>(number);
    case db::Value::Kind::Text: {
        const std::optional<double> real = core::ParseReal(stored.Text());
        if (!real)
            throw CannotConvert(stored.TypeName(), QStringLiteral("Double"));
        return *real == static_cast<double>(number);
    }
    }
    return false;
}

} // namespace data
