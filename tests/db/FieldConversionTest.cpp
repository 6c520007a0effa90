/*
 * Checks what a field stores when a value of some other kind is written to it, and the exact
 * message when it refuses. One table pairs a field and a written value with either outcome, and a
 * single loop runs the conversion and compares whichever applies. A second test covers how a
 * declared column type becomes the field definition that such conversions depend on.
 */
#include "db/FieldConversion.h"

#include "Helpers.h"

#include <gtest/gtest.h>
#include <variant>

namespace {

using db::FieldDef;
using db::Value;

struct Case {
    FieldDef field;
    Value written;
    // The type of the initializer selects the outcome: a plain QString means a refusal, so an
    // expected stored text has to be wrapped in a Value.
    std::variant<Value, QString> expected; // the stored value, or the refusal's message
};

FieldDef Field(const char* name, FieldDef::Type type, int size = 0) {
    return {QString::fromLatin1(name), type, size, {}};
}

TEST(FieldConversion, EveryWrittenValueIntoEveryKindOfField) {
    const FieldDef code = Field("code", FieldDef::Type::Integer);
    const FieldDef small = Field("vahed", FieldDef::Type::SmallInt);
    // The length counts whole characters, not UTF-16 units: "ab😀cd" is five characters in six
    // units and still fits, while "Mohammad" is cut to "Moham" without an error.
    const FieldDef name = Field("fname", FieldDef::Type::Text, 5);
    const FieldDef real = Field("avg", FieldDef::Type::Real);
    // Text that is no number and a number out of range get different messages. A number too long
    // for 64 bits still gets the range message, shown with 15 significant digits. Both ends
    // matter: -2147483648 is stored, and 32767 fits the small field where 40000 does not.
    const Case cases[] = {
        {code, Value(u"42"), Value(42)},
        {code, Value(u" 42"), Value(42)},
        {code, Value(u"-$10"), Value(-16)},
        {code, Value(u"42 "), QStringLiteral("Invalid value for field 'code'")},
        {code, Value(u"abc"), QStringLiteral("Invalid value for field 'code'")},
        {code, Value(u""), QStringLiteral("Invalid value for field 'code'")},
        {code, Value(u"   "), QStringLiteral("Invalid value for field 'code'")},
        {code, Value(u"99999999999"),
         QStringLiteral("99999999999 is not a valid value for field 'code'. The allowed range is "
                        "-2147483648 to 2147483647")},
        {code, Value(u"-123456789012345678901234"),
         QStringLiteral("-1.23456789012346e+23 is not a valid value for field 'code'. The allowed "
                        "range is -2147483648 to 2147483647")},
        {code, Value(std::int64_t{-2147483648LL}), Value(std::int64_t{-2147483648LL})},
        {code, Value(2.5), Value(2)},
        {code, Value(), Value()},
        {small, Value(u"32767"), Value(32767)},
        {small, Value(u"40000"),
         QStringLiteral("40000 is not a valid value for field 'vahed'. The allowed range is -32768 "
                        "to 32767")},
        {name, Value(u"Ali"), Value(u"Ali")},
        {name, Value(u"Mohammad"), Value(u"Moham")},
        {name, Value(u"محمدرضا"), Value(u"محمدر")},
        {name, Value(u"ab😀cd😀"), Value(u"ab😀cd")}, // a character of two units is kept whole
        {name, Value(1234567), Value(u"12345")},
        {name, Value(QStringLiteral("a") + QChar(0xD83D) + QStringLiteral("b")),
         Value(u"a\uFFFDb")}, // a lone half of a pair
        {name, Value(QStringLiteral("ab") + QChar(0xDE00)), Value(u"ab\uFFFD")},
        {name, Value(u""), Value(u"")},
        {real, Value(u"2.5"), Value(2.5)},
        {real, Value(3), Value(3.0)},
        {real, Value(u"x"), QStringLiteral("Invalid value for field 'avg'")},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so that a value from the case before cannot pass for this one's
        // result.
        Value stored;
        const QString error =
            ErrorOf([&] { stored = db::FieldConversion::Convert(c.field, c.written); });
        // A refused case compares the message alone; an accepted one first requires that there is
        // no message, then compares the value.
        if (std::holds_alternative<QString>(c.expected)) {
            EXPECT_EQ(error, std::get<QString>(c.expected));
        } else {
            EXPECT_EQ(error, QString());
            EXPECT_EQ(stored, std::get<Value>(c.expected)) << c.field.name.toStdString();
        }
    }
}

TEST(FieldDef, TypesFollowTheDeclaredColumnType) {
    EXPECT_EQ(FieldDef::FromDeclaration(QStringLiteral("a"), QStringLiteral("INTEGER")).type,
              FieldDef::Type::Integer);
    // Lower case on purpose: the declared type is recognised whatever its case.
    EXPECT_EQ(FieldDef::FromDeclaration(QStringLiteral("a"), QStringLiteral("smallint")).type,
              FieldDef::Type::SmallInt);
    const FieldDef text =
        FieldDef::FromDeclaration(QStringLiteral("a"), QStringLiteral("VARCHAR(40)"));
    EXPECT_EQ(text.type, FieldDef::Type::Text);
    // The 40 comes from the parentheses of the declaration; TEXT below has none and gets size 0.
    EXPECT_EQ(text.size, 40);
    EXPECT_EQ(FieldDef::FromDeclaration(QStringLiteral("a"), QStringLiteral("TEXT")).size, 0);
    EXPECT_EQ(FieldDef::FromDeclaration(QStringLiteral("a"), QStringLiteral("REAL")).type,
              FieldDef::Type::Real);
}

} // namespace
