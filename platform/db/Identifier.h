#pragma once

#include <QString>

namespace db {

// A table or column name quoted as an SQL identifier, so that no name can change a statement.
inline QString QuoteIdentifier(const QString& name) {
    QString quoted = name;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

} // namespace db
