/*
 * Reads a real number by trying the whole-number grammar, then the C locale, then the user's.
 */
#include "core/RealText.h"

#include "core/IntegerText.h"

#include <QLocale>
#include <cmath>

namespace core {

std::optional<double> ParseReal(QStringView text) {
    const QStringView trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // Must come first for forms such as "$10", which is 16. One beyond 32 bits, such as
    // "3000000000", goes on to the decimal reading.
    const IntegerText::Result whole = IntegerText::Parse(trimmed);
    if (whole.status == IntegerText::Status::Ok)
        return static_cast<double>(whole.value);
    bool ok = false;
    double value = QLocale::c().toDouble(trimmed, &ok);
    if (!ok)
        value = QLocale::system().toDouble(trimmed, &ok);
    // Infinity and NaN count as no number.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace core
