#pragma once

#include "core/LetterFold.h"

#include <QChar>
#include <QStringView>
#include <bitset>

namespace core {

// Whether a text begins with a typed text, letter case and the two forms of yeh and kaf aside
// (LetterFold): exactly what QStringView::startsWith with Qt::CaseInsensitive says of the two texts
// so folded (case folded one code point at a time), reached faster for the long lists it runs
// through. A text shorter than the typed one, or whose first unit folds to
// another letter, is passed by at once; otherwise the part that is the same as typed is skipped
// before Qt compares the rest, so texts without letters that have a case (Persian names) are
// compared as they stand.
class PrefixMatch {
public:
    explicit PrefixMatch(QStringView typed);

    bool operator()(QStringView text) const {
        return text.size() >= typed_.size() &&
               (typed_.isEmpty() || MayBegin(text.front().unicode())) && Compare(text);
    }

private:
    // Whether a text's first unit can begin a match.
    bool MayBegin(char16_t unit) const {
        if (first_ == 0 || unit == typed_.front().unicode() || unit == first_ ||
            LetterFold::Unit(unit) == first_)
            return true;
        return Cased(unit) && QChar::toCaseFolded(unit) == first_;
    }
    bool Compare(QStringView text) const;
    // Whether a unit folds to another one.
    static bool Cased(char16_t unit) { return CasedUnits()[unit]; }
    static const std::bitset<0x10000>& CasedUnits();

    QStringView typed_;
    char16_t first_; // letter and case folded, or 0 when it cannot be folded alone (a surrogate)
};

} // namespace core
