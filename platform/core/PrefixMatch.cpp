#include "core/PrefixMatch.h"

namespace core {

PrefixMatch::PrefixMatch(QStringView typed)
    : typed_(typed), first_(typed.isEmpty() || typed.front().isSurrogate()
                                ? 0
                                : QChar::toCaseFolded(typed.front().unicode())) {}

const std::bitset<0x10000>& PrefixMatch::CasedUnits() {
    static const std::bitset<0x10000> cased = [] {
        std::bitset<0x10000> units;
        for (char32_t unit = 0; unit < 0x10000; ++unit)
            units[unit] = QChar::toCaseFolded(unit) != unit;
        return units;
    }();
    return cased;
}

bool PrefixMatch::Compare(QStringView text) const {
    qsizetype same = 0;
    while (same < typed_.size() && text[same] == typed_[same])
        ++same;
    if (same == typed_.size())
        return true;
    // Equal units fold alike; Qt compares the rest, from the start of a whole code point.
    if (same > 0 && typed_[same - 1].isHighSurrogate())
        --same;
    return text.sliced(same).startsWith(typed_.sliced(same), Qt::CaseInsensitive);
}

} // namespace core
