/*
 * Checks the conversion of typed text to 32-bit integers against a table of texts, each with its
 * value or marked as refused, and a refusal by its exact message and class name. The tests after
 * the table go to the parts beside it: the status Parse gives to numbers that are too large, the
 * more lenient reading of real numbers, and the writing of numbers as text.
 */
#include "core/IntegerText.h"

#include "core/Exception.h"
#include "core/RealText.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

struct Case {
    const char16_t* text;
    std::optional<std::int32_t> expected; // nullopt: refused
};

class StrToIntCase : public testing::TestWithParam<Case> {};

// The case's name is its text spelt out: letters and digits as they are, every other character by
// name ("Blank42" for " 42", "U06F4U06F2" for Persian digits), "Empty" for the empty text.
std::string NameOf(const testing::TestParamInfo<Case>& info) {
    // GoogleTest wants names of ASCII letters, digits and underscores, different for each case, so
    // signs are spelt out: "-$10" becomes "MinusDollar10".
    std::string name;
    for (const char16_t* c = info.param.text; *c != 0; ++c) {
        const char16_t ch = *c;
        if ((ch >= u'0' && ch <= u'9') || (ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z'))
            name += static_cast<char>(ch);
        else if (ch == u' ')
            name += "Blank";
        else if (ch == u'\t')
            name += "Tab";
        else if (ch == u'+')
            name += "Plus";
        else if (ch == u'-')
            name += "Minus";
        else if (ch == u'$')
            name += "Dollar";
        else if (ch == u'.')
            name += "Dot";
        else
            name += QStringLiteral("U%1").arg(ch, 4, 16, QChar(u'0')).toUpper().toStdString();
    }
    return name.empty() ? "Empty" : name;
}

TEST_P(StrToIntCase, ConvertsOrRefusesWithTheTypedText) {
    const Case c = GetParam();
    const QString text = QString::fromUtf16(c.text);
    if (c.expected) {
        EXPECT_EQ(core::IntegerText::StrToInt(text), *c.expected) << text.toStdString();
        return;
    }
    // The failure line is reached only if StrToInt returns. The message must quote the text just
    // as typed, blanks included.
    try {
        core::IntegerText::StrToInt(text);
        ADD_FAILURE() << "accepted: " << text.toStdString();
    } catch (const core::Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("'%1' is not a valid integer value").arg(text));
        EXPECT_EQ(e.ClassName(), QStringLiteral("EConvertError"));
    }
}

// Hexadecimal may fill all 32 bits and is then read as signed, so $FFFFFFFF is -1, while decimal
// ends at 2147483647. Leading zeros do not count towards the size: $0000000000FF is 255, but
// $100000000 needs 33 bits and is refused. The lowest value is written as a subtraction because
// 2147483648 by itself does not fit an int.
INSTANTIATE_TEST_SUITE_P(
    WholeNumberConversion, StrToIntCase,
    testing::Values(Case{u" 42", 42}, Case{u"42 ", {}}, Case{u"+7", 7}, Case{u"-0", 0},
                    Case{u"$FFFFFFFF", -1}, Case{u"0x7fffffff", 2147483647},
                    Case{u"$100000000", {}}, Case{u"$000000FF", 255}, Case{u"X1f", 31},
                    Case{u"-$10", -16}, Case{u"2147483647", 2147483647}, Case{u"2147483648", {}},
                    Case{u"-2147483648", -2147483647 - 1}, Case{u"-2147483649", {}},
                    Case{u"99999999999999999999999", {}}, Case{u"", {}}, Case{u"   ", {}},
                    Case{u"+", {}}, Case{u"-", {}}, Case{u"$", {}}, Case{u"0x", {}},
                    Case{u"1e3", {}}, Case{u"1.0", {}}, Case{u"\t5", {}}, Case{u"+-5", {}},
                    Case{u"0$5", {}}, Case{u"۴۲", {}}, // Persian digits
                    Case{u"٤٢", {}},                   // Arabic-Indic digits
                    Case{u"0042", 42}, Case{u"$0000000000FF", 255},
                    Case{u"18446744073709551617", {}}), // 2^64 + 1: must not wrap round to 1
    NameOf);

// The decimal text keeps its full value beside the status, while nine hexadecimal digits are
// simply invalid.
TEST(IntegerText, DecimalBeyondTheRangeIsANumberOutOfRangeNotAnInvalidText) {
    const auto r = core::IntegerText::Parse(u"99999999999");
    EXPECT_EQ(r.status, core::IntegerText::Status::OutOfRange);
    EXPECT_EQ(r.value, 99999999999LL);
    EXPECT_EQ(core::IntegerText::Parse(u"$123456789").status, core::IntegerText::Status::Invalid);
}

// Unlike StrToInt, a trailing blank is accepted here, and a refusal is nullopt instead of an
// exception.
TEST(RealText, TakesWholeAndDecimalNumbersWithBlanksAround) {
    EXPECT_EQ(core::ParseReal(u" 3 "), 3.0);
    EXPECT_EQ(core::ParseReal(u"2.5"), 2.5);
    EXPECT_EQ(core::ParseReal(u"$10"), 16.0);
    EXPECT_EQ(core::ParseReal(u"abc"), std::nullopt);
    EXPECT_EQ(core::ParseReal(u""), std::nullopt);
    EXPECT_EQ(core::ParseReal(u"inf"), std::nullopt);
}

// Even eleven digits must appear without an exponent.
TEST(FormatGeneral, ShowsWholeNumbersInFull) {
    EXPECT_EQ(core::FormatGeneral(-2147483648.0), QStringLiteral("-2147483648"));
    EXPECT_EQ(core::FormatGeneral(99999999999.0), QStringLiteral("99999999999"));
    EXPECT_EQ(core::FormatGeneral(2.5), QStringLiteral("2.5"));
}

} // namespace
