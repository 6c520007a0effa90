/*
 * Compares and folds names unit by unit, so a result has the length of its text and positions
 * agree between them. Equal and Folded leave letter case alone, while SearchUnit and SearchKey
 * fold it as well.
 */
#include "core/LetterFold.h"

namespace core {

bool LetterFold::Equal(QStringView a, QStringView b) {
    // The fold never changes a length, so texts of different sizes cannot be equal.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && Unit(a[i].unicode()) != Unit(b[i].unicode()))
            return false;
    return true;
}

QString LetterFold::Folded(QStringView text) {
    QString folded = text.toString();
    for (QChar& c : folded)
        c = QChar(Unit(c.unicode()));
    return folded;
}

char16_t LetterFold::SearchUnit(QStringView text, qsizetype i) {
    const QChar unit = text[i];
    if (!unit.isSurrogate())
        return QChar::toCaseFolded(Unit(unit.unicode()));
    // A pair folds as one code point; a lone surrogate stands for itself.
    if (unit.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
        return QChar::highSurrogate(QChar::toCaseFolded(QChar::surrogateToUcs4(unit, text[i + 1])));
    if (unit.isLowSurrogate() && i > 0 && text[i - 1].isHighSurrogate())
        return QChar::lowSurrogate(QChar::toCaseFolded(QChar::surrogateToUcs4(text[i - 1], unit)));
    return unit.unicode();
}

QString LetterFold::SearchKey(QStringView text) {
    QString key(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        key[i] = QChar(SearchUnit(text, i));
    return key;
}

} // namespace core
