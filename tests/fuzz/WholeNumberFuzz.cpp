// libFuzzer target for the whole-number conversion: every text, read as UTF-8, must come out of
// IntegerText::Parse and StrToInt exactly as an independent model of the grammar says, written
// here from the grammar alone: leading spaces only, an optional sign, then decimal digits or a
// hexadecimal number after "$", "x", "X", "0x" or "0X", and nothing after the digits; a decimal
// number in the signed 32-bit range; a hexadecimal one of at most eight significant digits, taken
// as a 32-bit pattern.

#include "core/Exception.h"
#include "core/IntegerText.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

enum class Verdict { Ok, Invalid, OutOfRange };

struct Expected {
    Verdict verdict = Verdict::Invalid;
    std::int64_t value = 0;
};

// The grammar, step by step, on the text's UTF-16 units.
Expected Model(const std::u16string& s) {
    std::size_t i = s.find_first_not_of(u' ');
    if (i == std::u16string::npos)
        return {};
    bool negative = false;
    if (s[i] == u'+' || s[i] == u'-') {
        negative = s[i] == u'-';
        ++i;
    }
    std::u16string digits = s.substr(i);
    int base = 10;
    if (digits.starts_with(u"0x") || digits.starts_with(u"0X")) {
        base = 16;
        digits.erase(0, 2);
    } else if (digits.starts_with(u"$") || digits.starts_with(u"x") || digits.starts_with(u"X")) {
        base = 16;
        digits.erase(0, 1);
    }
    if (digits.empty())
        return {};
    const std::u16string allowed = base == 16 ? u"0123456789abcdefABCDEF" : u"0123456789";
    if (digits.find_first_not_of(allowed) != std::u16string::npos)
        return {};
    const std::size_t first = digits.find_first_not_of(u'0');
    const std::u16string significant = first == std::u16string::npos ? u"" : digits.substr(first);

    std::int64_t value = 0;
    if (base == 16) {
        if (significant.size() > 8)
            return {};
        std::uint32_t pattern = 0;
        for (const char16_t c : significant)
            pattern = pattern * 16 + static_cast<std::uint32_t>(c <= u'9'   ? c - u'0'
                                                                : c >= u'a' ? c - u'a' + 10
                                                                            : c - u'A' + 10);
        value = pattern >= 0x80000000u ? std::int64_t{pattern} - 0x100000000 : pattern;
    } else {
        if (significant.size() > 10)
            return {Verdict::OutOfRange, 0};
        for (const char16_t c : significant)
            value = value * 10 + (c - u'0');
    }
    if (negative)
        value = -value;
    if (value < INT32_MIN || value > INT32_MAX)
        return {Verdict::OutOfRange, value};
    return {Verdict::Ok, value};
}

[[noreturn]] void Mismatch(const QString& text, const char* what) {
    std::fprintf(stderr, "whole-number conversion of \"%s\": %s\n", text.toUtf8().constData(),
                 what);
    __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const Expected expected = Model(text.toStdU16String());

    const core::IntegerText::Result got = core::IntegerText::Parse(text);
    switch (expected.verdict) {
    case Verdict::Ok:
        if (got.status != core::IntegerText::Status::Ok || got.value != expected.value)
            Mismatch(text, "expected a number");
        break;
    case Verdict::Invalid:
        if (got.status != core::IntegerText::Status::Invalid)
            Mismatch(text, "expected no number");
        break;
    case Verdict::OutOfRange:
        if (got.status != core::IntegerText::Status::OutOfRange)
            Mismatch(text, "expected a number out of range");
        break;
    }

    try {
        const std::int32_t number = core::IntegerText::StrToInt(text);
        if (expected.verdict != Verdict::Ok || number != expected.value)
            Mismatch(text, "StrToInt took a text the grammar refuses, or gave another number");
    } catch (const core::Exception& e) {
        if (expected.verdict == Verdict::Ok)
            Mismatch(text, "StrToInt refused a valid number");
        if (e.Message() != u'\'' + text + QStringLiteral("' is not a valid integer value") ||
            e.ClassName() != u"EConvertError")
            Mismatch(text, "StrToInt's message is not the conversion's");
    }
    return 0;
}
