#pragma once

#include <QString>

namespace data {

// The registration windows' words for a code that their table holds already; the server's rules
// give them too, for a row that another program sent around the window.
struct Messages {
    static inline const QString StudentCodeTaken =
        QStringLiteral("!! دانشجويي با اين کد قبلا ثبت شده است");
    static inline const QString CourseCodeTaken =
        QStringLiteral("!! درسي با اين کد قبلا ثبت شده است");
};

} // namespace data
