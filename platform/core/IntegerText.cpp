/*
 * Reads typed whole numbers and formats reals. Parse takes the text in one pass, first spaces,
 * sign and hexadecimal mark, then digits to the very end, and reports failure by status without
 * throwing. StrToInt is built on it and turns both Invalid and OutOfRange into one exception.
 */
#include "core/IntegerText.h"

#include "core/Exception.h"

#include <cmath>
#include <limits>

namespace core {
namespace {

int HexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

bool IsDecimalDigit(QChar c) {
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

} // namespace

IntegerText::Result IntegerText::Parse(QStringView text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    bool hex = false;
    if (i < n && (text[i] == u'$' || text[i] == u'x' || text[i] == u'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < n && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        hex = true;
        i += 2;
    }
    // No digits are left: an empty text, "-", "$" and "0x" are Invalid.
    if (i >= n)
        return {};

    if (hex) {
        std::uint32_t pattern = 0;
        int significant = 0;
        for (; i < n; ++i) {
            const int d = HexDigit(text[i]);
            if (d < 0)
                return {};
            // Leading zeros do not count, so "$000000001" is 1 despite its nine digits.
            if (significant > 0 || d != 0)
                ++significant;
            if (significant > 8)
                return {};
            pattern = (pattern << 4) | static_cast<std::uint32_t>(d);
        }
        // The pattern is read as signed before the sign applies: "$FFFFFFFF" is -1 and
        // "-$FFFFFFFF" is 1. The 64-bit type lets the lowest 32-bit number be negated without
        // overflow.
        std::int64_t value = static_cast<std::int32_t>(pattern);
        if (negative)
            value = -value;
        if (value > std::numeric_limits<std::int32_t>::max())
            return {Status::OutOfRange, value, static_cast<double>(value)}; // "-$80000000"
        return {Status::Ok, value, static_cast<double>(value)};
    }

    // Past this the next digit could overflow; the magnitude stays there, far out of range.
    constexpr std::int64_t limit = (std::numeric_limits<std::int64_t>::max() - 9) / 10;
    std::int64_t magnitude = 0;
    double real = 0;
    for (; i < n; ++i) {
        if (!IsDecimalDigit(text[i]))
            return {};
        const int digit = text[i].unicode() - u'0';
        // Once past the limit, further digits no longer change the magnitude, but the loop goes
        // on, since a wrong character later still makes the text Invalid.
        if (magnitude <= limit)
            magnitude = magnitude * 10 + digit;
        real = real * 10 + digit;
    }
    // The sign is applied before the range test, so "-2147483648" is Ok while "2147483648" is
    // OutOfRange.
    const std::int64_t value = negative ? -magnitude : magnitude;
    const double number = negative ? -real : real;
    if (value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max())
        return {Status::OutOfRange, value, number};
    return {Status::Ok, value, number};
}

std::int32_t IntegerText::StrToInt(const QString& text) {
    const Result r = Parse(text);
    if (r.status != Status::Ok)
        throw Exception(QStringLiteral("'%1' is not a valid integer value").arg(text),
                        QStringLiteral("EConvertError"));
    return static_cast<std::int32_t>(r.value);
}

QString FormatGeneral(double value) {
    return QString::number(value, 'g', 15);
}

} // namespace core
