#pragma once

#include <QString>
#include <QStringView>

namespace core {

// Names typed on a Persian keyboard against names kept from the Windows code page: Arabic yeh
// «ي» and alef maksura «ى» are Persian yeh «ی», Arabic kaf «ك» is Persian kaf «ک». The fold is
// one unit for one unit, whatever the neighbours: a text being typed cannot tell yet whether its
// last letter ends a word, and alef maksura has only a final form in Persian and Arabic writing,
// so it stands for yeh wherever code-page data holds it.
class LetterFold {
public:
    static constexpr char16_t Unit(char16_t unit) {
        switch (unit) {
        case u'\u064A': // Arabic yeh
        case u'\u0649': // alef maksura
            return u'\u06CC';
        case u'\u0643': // Arabic kaf
            return u'\u06A9';
        default:
            return unit;
        }
    }
    static constexpr bool Folds(char16_t unit) { return Unit(unit) != unit; }

    // The same name, letter for letter, these letters aside; letter case counts.
    static bool Equal(QStringView a, QStringView b);
    // The text with these letters folded.
    static QString Folded(QStringView text);

    // The unit at a position as a search for a typed beginning sees it: these letters folded, then
    // letter case folded one code point at a time (a pair's two units as its folded code point's),
    // as Qt::CaseInsensitive folds. Texts ordered by these units keep together every text that
    // begins alike to that search.
    static char16_t SearchUnit(QStringView text, qsizetype i);
    // The search units of a whole text.
    static QString SearchKey(QStringView text);
};

} // namespace core
