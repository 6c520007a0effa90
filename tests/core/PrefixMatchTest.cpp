// The quick prefix match of long lists must say exactly what Qt's own case-insensitive startsWith
// says, also where its shortcuts could go wrong: letters with a case beyond ASCII, letters that
// fold to one another from afar (KELVIN SIGN), and surrogate pairs that differ only in their
// second unit but fold to one another (Deseret); and the two forms of yeh and kaf, one letter to it
// wherever they stand (LetterFold), also beside letters with a case.
#include "core/PrefixMatch.h"

#include "core/LetterFold.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

TEST(PrefixMatch, SaysWhatCaseInsensitiveStartsWithSays) {
    const QString kelvin = QChar(0x212A) + QStringLiteral("elvin");
    const QString deseretUpper = QString::fromUcs4(U"\U00010400x");
    const QString deseretLower = QString::fromUcs4(U"\U00010428x");
    const QString deseretOther = QString::fromUcs4(U"\U00010401x");
    const QStringList texts = {"",           "a",          "Ah",    "ahmad", "AHMADI", "ÉLAN",
                               "élan",       "Ωmega",      "ωmega", kelvin,  "kelvin", deseretUpper,
                               deseretLower, deseretOther, "رضا",   "رضايي", "رضايي ", "موسوی234",
                               "موسوی23",    "42",         "x",     "كريمي", "کریمی",  "علی",
                               "على",        "علي اكبر",   "Kكa",   "kکA"};
    QStringList typed = texts;
    typed << "A"
          << "aH"
          << "ahmadix"
          << "É"
          << "éL"
          << "Ω"
          << "K"
          << "k"
          << "KEL"
          << "ر"
          << "رضاي"
          << "موسوی23#"
          << "رضاx" << QString(QChar(0xD801)) << "#"
          << "کریم"
          << "ك"
          << "على ا"
          << "علی اک"
          << "KKA";
    for (const QString& t : typed) {
        const core::PrefixMatch match(t);
        for (const QString& text : texts)
            EXPECT_EQ(match(text), core::LetterFold::Folded(text).startsWith(
                                       core::LetterFold::Folded(t), Qt::CaseInsensitive))
                << "\"" << text.toStdString() << "\" begins with \"" << t.toStdString() << "\"";
    }
}

} // namespace
