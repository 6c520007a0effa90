/*
 * Turns stored values and numbers into report text. Both Number overloads write Latin digits
 * first, and PersianDigits then swaps characters in the finished text.
 */
#include "reports/ValueText.h"

#include <QLocale>

namespace reports {

QString ValueText::PersianDigits(const QString& text) {
    QString result = text;
    for (QChar& c : result) {
        if (c >= u'0' && c <= u'9') {
            // The distance from '0' carries over: '7' becomes 0x06F0 + 7 = U+06F7. Signs and an
            // exponent's 'e' stay as they are.
            c = QChar(0x06F0 + (c.unicode() - u'0'));
        } else if (c == u'.') {
            c = QChar(0x066B);
        }
    }
    return result;
}

QString ValueText::Number(std::int64_t number, bool persianDigits) {
    const QString text = QString::number(number);
    return persianDigits ? PersianDigits(text) : text;
}

QString ValueText::Number(double number, bool persianDigits) {
    // QString::number ignores the locale and writes '.', the character PersianDigits looks for.
    const QString text = QString::number(number, 'g', QLocale::FloatingPointShortest);
    return persianDigits ? PersianDigits(text) : text;
}

QString ValueText::Format(const db::Value& value, bool persianDigits) {
    switch (value.kind()) {
    case db::Value::Kind::Null:
        return {};
    case db::Value::Kind::Integer:
        return Number(value.Integer(), persianDigits);
    case db::Value::Kind::Real:
        return Number(value.Real(), persianDigits);
    case db::Value::Kind::Text:
        // Digits inside a stored text stay as typed, even when persianDigits is set.
        return value.Text();
    }
    return {};
}

QString ValueText::Isolated(const QString& text) {
    return QChar(0x2068) + text + QChar(0x2069);
}

} // namespace reports
