// libFuzzer target for writing a value into a field: whatever the value, the conversion into an
// INTEGER, SMALLINT, VARCHAR(n) or REAL field never crashes, gives a value of the field's own kind
// within its range, or refuses with the field's message; a text is cut to the field's size without
// ever splitting a character made of two UTF-16 units. Texts come from the fuzzer's bytes as raw
// UTF-16, so lone and reversed surrogates arrive too.
//
// Input: one byte for the field (its kind and text size), one for the value's kind, then the value:
// eight bytes of a whole or real number, or the UTF-16 units of a text.

#include "core/Exception.h"
#include "core/IntegerText.h"
#include "db/FieldConversion.h"
#include "db/FieldDef.h"
#include "db/Value.h"

#include <QString>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "field conversion: %s\n", what);
    __builtin_trap();
}

// Characters as the field counts them: a high surrogate followed by a low one is one character,
// every other unit one.
qsizetype Characters(const QString& text) {
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size(); ++i, ++n)
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
    return n;
}

// The text that a text field is given for a value that is not a text.
QString TextOf(const db::Value& value) {
    switch (value.kind()) {
    case db::Value::Kind::Integer:
        return QString::number(value.Integer());
    case db::Value::Kind::Real:
        return core::FormatGeneral(value.Real());
    default:
        return value.Text();
    }
}

// The given text as a text field must keep it: every half of a surrogate pair that has no other
// half becomes U+FFFD, for half a character cannot be stored.
QString Storable(QString text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool high = text[i].unicode() >= 0xD800 && text[i].unicode() <= 0xDBFF;
        const bool low = text[i].unicode() >= 0xDC00 && text[i].unicode() <= 0xDFFF;
        const bool pairs = high && i + 1 < text.size() && text[i + 1].unicode() >= 0xDC00 &&
                           text[i + 1].unicode() <= 0xDFFF;
        if (pairs)
            ++i;
        else if (high || low)
            text[i] = QChar(0xFFFD);
    }
    return text;
}

void CheckText(const db::FieldDef& field, const db::Value& value, const db::Value& result) {
    if (result.kind() != db::Value::Kind::Text)
        Fail("a text field gave no text");
    const QString given = Storable(TextOf(value));
    const QString stored = result.Text();
    if (!given.startsWith(stored))
        Fail("the stored text is not the beginning of the given one");
    const qsizetype limit = field.size > 0 ? field.size : Characters(given);
    if (Characters(stored) != std::min(limit, Characters(given)))
        Fail("the text is not cut to the field's size");
    if (stored.size() < given.size() && !stored.isEmpty() && stored.back().isHighSurrogate() &&
        given[stored.size()].isLowSurrogate())
        Fail("the cut split a character");
}

void CheckWhole(const db::FieldDef& field, const db::Value& value, const db::Value& result) {
    if (result.kind() != db::Value::Kind::Integer)
        Fail("a whole-number field gave no whole number");
    const double stored = static_cast<double>(result.Integer());
    if (stored < field.Lowest() || stored > field.Highest())
        Fail("a whole number outside the field's range was kept");
    switch (value.kind()) {
    case db::Value::Kind::Integer:
        if (result.Integer() != value.Integer())
            Fail("a whole number changed on its way into the field");
        break;
    case db::Value::Kind::Real:
        if (stored != std::nearbyint(value.Real()))
            Fail("a real number was not rounded to its nearest whole number");
        break;
    default: {
        // A text is read with the typed-integer grammar, so that a code that passed the
        // duplicate test is stored as that very number.
        const core::IntegerText::Result typed = core::IntegerText::Parse(value.Text());
        if (typed.status != core::IntegerText::Status::Ok || typed.value != result.Integer())
            Fail("a text was stored as another number than it reads as");
    }
    }
}

void CheckRefusal(const db::FieldDef& field, const db::Value& value, const core::Exception& e) {
    if (e.ClassName() != u"EDatabaseError")
        Fail("a refusal of another class than the field's");
    const QString& m = e.Message();
    const bool invalid = m == QStringLiteral("Invalid value for field '%1'").arg(field.name);
    const bool range =
        m.contains(QStringLiteral(" is not a valid value for field '%1'. The allowed range is ")
                       .arg(field.name));
    if (field.type == db::FieldDef::Type::Text || !(invalid || range))
        Fail("a refusal that is not the field's message");
    if (field.IsWholeNumber() && value.kind() == db::Value::Kind::Integer && !range)
        Fail("a whole number refused other than for its range");
    if (field.IsWholeNumber() && value.kind() == db::Value::Kind::Integer &&
        value.Integer() >= field.Lowest() && value.Integer() <= field.Highest())
        Fail("a whole number within the range was refused");
    if (field.type == db::FieldDef::Type::Real && value.kind() != db::Value::Kind::Text)
        Fail("a real field refused a number");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    static const char* const kinds[] = {"INTEGER", "SMALLINT", "VARCHAR", "REAL"};
    QString declared = QString::fromLatin1(kinds[data[0] % 4]);
    if (data[0] % 4 == 2)
        declared += QStringLiteral("(%1)").arg(data[0] / 4); // 0: no limit
    const db::FieldDef field = db::FieldDef::FromDeclaration(QStringLiteral("fname"), declared);

    db::Value value;
    const std::uint8_t* rest = data + 2;
    const std::size_t restSize = size - 2;
    switch (data[1] % 4) {
    case 0:
        break;
    case 1:
    case 2:
        if (restSize < 8)
            return 0;
        if (data[1] % 4 == 1) {
            std::int64_t whole;
            std::memcpy(&whole, rest, 8);
            // Mostly within a few times the 32-bit range, where the interesting edges lie.
            value = db::Value(data[1] & 0x80 ? whole : whole % (std::int64_t{1} << 34));
        } else {
            double real;
            std::memcpy(&real, rest, 8);
            value = db::Value(real);
        }
        break;
    default: {
        QString text(static_cast<qsizetype>(restSize / 2), Qt::Uninitialized);
        std::memcpy(text.data(), rest, restSize / 2 * 2);
        value = db::Value(text);
    }
    }

    try {
        const db::Value result = db::FieldConversion::Convert(field, value);
        if (value.IsNull()) {
            if (!result.IsNull())
                Fail("no value became a value");
            return 0;
        }
        switch (field.type) {
        case db::FieldDef::Type::Text:
            CheckText(field, value, result);
            break;
        case db::FieldDef::Type::Integer:
        case db::FieldDef::Type::SmallInt:
            CheckWhole(field, value, result);
            break;
        case db::FieldDef::Type::Real:
            if (result.kind() != db::Value::Kind::Real)
                Fail("a real field gave no real number");
            if (value.kind() == db::Value::Kind::Integer &&
                result.Real() != static_cast<double>(value.Integer()))
                Fail("a whole number changed in a real field");
            if (value.kind() == db::Value::Kind::Text && !std::isfinite(result.Real()))
                Fail("a text became a number that is not finite");
            break;
        }
    } catch (const core::Exception& e) {
        CheckRefusal(field, value, e);
    }
    return 0;
}
