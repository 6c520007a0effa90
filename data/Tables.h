#pragma once

#include <QString>

namespace data {

// The four table files, found by bare name in the working directory.
struct Tables {
    static inline const QString Student = QStringLiteral("stdata.db");
    static inline const QString Course = QStringLiteral("bdata.db");
    static inline const QString Selection = QStringLiteral("vahed.db");
    static inline const QString Report = QStringLiteral("show.db");
};

} // namespace data
