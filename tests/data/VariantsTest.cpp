/*
 * Checks how stored database values turn into text and whole numbers, and how they compare with
 * typed text and with numbers. Most cases are tables of a stored value and its expected outcome,
 * where a result and a raised error are both reduced to one string, so a single equality check
 * covers success and failure. Error texts are matched in full, down to the type names in them. The
 * last test reads its values through a real table file, where the message must also name the field
 * and the file.
 */
#include "data/Variants.h"

#include "core/Exception.h"
#include "db/TTable.h"
#include "support/TableFixture.h"
#include "support/TempFolder.h"

#include <QDir>
#include <gtest/gtest.h>
#include <optional>
#include <type_traits>

namespace {

using namespace Qt::StringLiterals;

using db::Value;

// A conversion's result as text, or "!" and the message of the error it raised.
template <typename F> QString Outcome(F&& f) {
    try {
        // Decided at compile time, because QString::number has no overload for a QString and the
        // unused branch must not be compiled for it.
        if constexpr (std::is_same_v<decltype(f()), QString>)
            return f();
        else
            return QString::number(f());
    } catch (const core::Exception& e) {
        // The mark keeps an error from passing for a converted text with the same wording.
        return u'!' + e.Message();
    }
}

QString Msg(const char* from, const char* to) {
    return QStringLiteral("Could not convert variant of type (%1) into type (%2)")
        .arg(QLatin1String(from), QLatin1String(to));
}

TEST(VarToStr, EveryKindOfStoredValue) {
    const std::pair<Value, QString> cases[] = {
        {Value(u"رضا"), QStringLiteral("رضا")},  {Value(3), QStringLiteral("3")},
        {Value(-12), QStringLiteral("-12")},     {Value(2.5), QStringLiteral("2.5")},
        {Value(), u'!' + Msg("Null", "String")},
    };
    for (const auto& [stored, expected] : cases)
        EXPECT_EQ(Outcome([&] { return data::VarToStr(stored); }), expected);
}

TEST(VarToInt, EveryKindOfStoredValue) {
    // Reals that lie halfway go to the even neighbour: 2.5 gives 2, 3.5 gives 4. Three thousand
    // million exceeds 2147483647, so it is refused both as a real and as a 64-bit integer. Text
    // may have a blank before the number but not after it, and "$10" is read as hexadecimal, 16.
    // The error for unreadable text names Boolean as the target, although an integer was asked
    // for.
    const std::pair<Value, QString> cases[] = {
        {Value(3), QStringLiteral("3")},
        {Value(-7), QStringLiteral("-7")},
        {Value(2.5), QStringLiteral("2")}, // half to even
        {Value(3.5), QStringLiteral("4")},
        {Value(-2.5), QStringLiteral("-2")},
        {Value(2.4), QStringLiteral("2")},
        {Value(3e9), u'!' + QStringLiteral("Range check error")},
        {Value(std::int64_t{3000000000}), u'!' + QStringLiteral("Range check error")},
        {Value(u"42"), QStringLiteral("42")},
        {Value(u" 42"), QStringLiteral("42")},
        {Value(u"$10"), QStringLiteral("16")},
        {Value(u"abc"), u'!' + Msg("String", "Boolean")},
        {Value(u"42 "), u'!' + Msg("String", "Boolean")},
        {Value(), u'!' + Msg("Null", "Integer")},
    };
    for (const auto& [stored, expected] : cases)
        EXPECT_EQ(Outcome([&] { return data::VarToInt(stored); }), expected);
}

TEST(VarEquals, StoredTextAgainstTypedText) {
    // Text must match exactly, in case and blanks too. A null differs from the empty text, while a
    // stored empty text equals it; the number 3 is compared through its text.
    struct {
        Value stored;
        const char16_t* typed;
        bool equal;
    } const cases[] = {
        {Value(u"Ali"), u"Ali", true},
        {Value(u"Ali"), u"ali", false},
        {Value(u"Ali"), u"Ali ", false},
        {Value(u"Ali"), u" Ali", false},
        {Value(u"Alireza"), u"Ali", false},
        {Value(u"علی"), u"علی", true},
        {Value(u"علي"), u"علی", false}, // Arabic yeh is not Persian yeh
        {Value(), u"", false},
        {Value(u""), u"", true},
        {Value(3), u"3", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(data::VarEquals(c.stored, QString::fromUtf16(c.typed)), c.equal)
            << QString::fromUtf16(c.typed).toStdString();
}

TEST(VarEquals, StoredValueAgainstWholeNumber) {
    EXPECT_TRUE(data::VarEquals(Value(42), 42));
    EXPECT_FALSE(data::VarEquals(Value(42), 43));
    // A null is simply unequal here and raises nothing, unlike in VarToInt.
    EXPECT_FALSE(data::VarEquals(Value(), 0));
    EXPECT_TRUE(data::VarEquals(Value(42.0), 42));
    EXPECT_FALSE(data::VarEquals(Value(42.5), 42));
    // Text is compared as a real number, so a trailing blank and "42.0" pass here, though VarToInt
    // refuses "42 ".
    EXPECT_TRUE(data::VarEquals(Value(u" 42 "), 42));
    EXPECT_TRUE(data::VarEquals(Value(u"42.0"), 42));
    EXPECT_EQ(Outcome([] { return int(data::VarEquals(Value(u"abc"), 1)); }),
              u'!' + Msg("String", "Double"));
}

TEST(VarEquals, AStoredTypeThatCannotBeReadAsTheFieldsNamesTheFieldAndTheFile) {
    // Declared before the table, so it is destroyed after it.
    const testsupport::TempFolder folder;
    testsupport::TableFixture::CreateDefaultTables();
    // A text and a blob where whole numbers belong, as another program may have stored them.
    testsupport::TableFixture::Exec(QStringLiteral("stdata.db"),
                                    QStringLiteral("INSERT INTO stdata (code, entered) VALUES "
                                                   "('abc', NULL), (x'0102', 1400)"));
    db::TTable t(QStringLiteral("Table1"), QStringLiteral("stdata.db"));
    t.Open();
    t.First();
    // The table is opened by a relative name, but the message must give the absolute path.
    const QString file =
        QStringLiteral("\nField: code\nFile: ") + QDir::current().absoluteFilePath(u"stdata.db"_s);
    // Row 0 holds the text and row 1 the blob; both must be reported as String.
    for (int row = 0; row < 2; ++row, t.Next()) {
        SCOPED_TRACE(row);
        const Value code = t.FieldValue(u"code");
        EXPECT_EQ(Outcome([&] { return data::VarEquals(code, 5, {u"code", t}) ? 1 : 0; }),
                  u'!' + Msg("String", "Double") + file);
        EXPECT_EQ(Outcome([&] { return data::VarToInt(code, {u"code", t}); }),
                  u'!' + Msg("String", "Boolean") + file);
    }
    // A field without value keeps its message as it is: nothing was stored in another type.
    t.First();
    // The field and table are passed here too, yet no field or file lines may follow the message.
    EXPECT_EQ(Outcome([&] { return data::VarToInt(t.FieldValue(u"entered"), {u"entered", t}); }),
              u'!' + Msg("Null", "Integer"));
}

} // namespace
