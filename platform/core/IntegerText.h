#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>

namespace core {

// The grammar of a typed whole number: leading spaces, an optional sign, then decimal digits or a
// hexadecimal number after "$", "x", "X", "0x" or "0X"; nothing may follow the digits.
class IntegerText {
public:
    enum class Status { Ok, Invalid, OutOfRange };
    struct Result {
        Status status = Status::Invalid;
        std::int64_t value = 0; // exact for Ok; for OutOfRange the (saturated) decimal number
        double number = 0;      // the number as a real, also beyond the 64-bit range
    };

    // Parses into the signed 32-bit range. A decimal number beyond it is OutOfRange; a hexadecimal
    // number of more than eight significant digits is Invalid, of up to eight a 32-bit pattern.
    static Result Parse(QStringView text);

    // The whole-number conversion: throws EConvertError "'%s' is not a valid integer value".
    static std::int32_t StrToInt(const QString& text);
};

// Formats a number as "%g" with 15 significant digits, the way the program's messages show it.
QString FormatGeneral(double value);

} // namespace core
