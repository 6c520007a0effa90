#pragma once

#include "db/Value.h"

#include <QString>
#include <cstdint>

namespace reports {

// How values read in a report: a text as stored, a whole number in digits, a real number in its
// shortest exact form, no value as nothing; in Persian digits when the report asks for them.
class ValueText {
public:
    static QString Format(const db::Value& value, bool persianDigits);
    static QString Number(std::int64_t number, bool persianDigits);
    static QString Number(double number, bool persianDigits);
    // Latin digits 0-9 to Extended Arabic-Indic (Persian) digits, the point to the Arabic
    // decimal separator.
    static QString PersianDigits(const QString& text);
    // A name, path or value set apart inside a sentence (first-strong isolate), so that it
    // reads exactly as typed whatever the sentence's direction.
    static QString Isolated(const QString& text);
};

} // namespace reports
