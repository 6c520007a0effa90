#pragma once

#include <QStringView>
#include <optional>

namespace core {

// The text-to-real conversion: blanks around the number are allowed, then a whole number of the
// typed-integer grammar or a decimal number with "." or the user's decimal separator.
std::optional<double> ParseReal(QStringView text);

} // namespace core
