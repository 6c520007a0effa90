/*
 * Tests texts against one typed beginning, cheapest checks first: the length and first unit, then
 * the run of equal units, and last Qt's comparison of what remains. The object keeps only a view
 * of the typed text, which must outlive it.
 */
#include "core/PrefixMatch.h"

#include <algorithm>

namespace core {

PrefixMatch::PrefixMatch(QStringView typed)
    : typed_(typed), first_(typed.isEmpty() || typed.front().isSurrogate()
                                ? 0
                                : QChar::toCaseFolded(LetterFold::Unit(typed.front().unicode()))) {}

// Filled once, on first use, so that a unit without case costs one bit lookup instead of a fold.
const std::bitset<0x10000>& PrefixMatch::CasedUnits() {
    static const std::bitset<0x10000> cased = [] {
        std::bitset<0x10000> units;
        for (char32_t unit = 0; unit < 0x10000; ++unit)
            units[unit] = QChar::toCaseFolded(unit) != unit;
        return units;
    }();
    return cased;
}

// Needs a text at least as long as the typed one, which the call operator checks first. For typed
// "Ali" and text "ALICE", "A" is skipped and "LI" is compared with "li".
bool PrefixMatch::Compare(QStringView text) const {
    qsizetype same = 0;
    while (same < typed_.size() &&
           (text[same] == typed_[same] ||
            LetterFold::Unit(text[same].unicode()) == LetterFold::Unit(typed_[same].unicode())))
        ++same;
    if (same == typed_.size())
        return true;
    // Equal units fold alike; Qt compares the rest, from the start of a whole code point.
    if (same > 0 && typed_[same - 1].isHighSurrogate())
        --same;
    const QStringView rest = text.sliced(same, typed_.size() - same);
    const QStringView typedRest = typed_.sliced(same);
    const auto folds = [](QStringView part) {
        return std::any_of(part.begin(), part.end(),
                           [](QChar c) { return LetterFold::Folds(c.unicode()); });
    };
    // Without letters to fold the views are compared directly, with no copies made.
    if (!folds(rest) && !folds(typedRest))
        return rest.compare(typedRest, Qt::CaseInsensitive) == 0;
    return QStringView(LetterFold::Folded(rest))
               .compare(LetterFold::Folded(typedRest), Qt::CaseInsensitive) == 0;
}

} // namespace core
