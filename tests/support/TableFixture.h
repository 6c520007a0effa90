#pragma once

#include "db/Value.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace testsupport {

// Plain SQL on a table file, bypassing the program's engine: to make fixtures and to check what
// was really stored.
class TableFixture {
public:
    // Runs SQL statements on the file (created if missing).
    static void Exec(const QString& file, const QString& sql);
    // Every row of a query, each value as the engine would read it.
    static QList<QList<db::Value>> Query(const QString& file, const QString& sql);
    // The four empty default tables in the current working directory.
    static void CreateDefaultTables();
    // Appends rows through plain SQL; values bound as parameters.
    static void Insert(const QString& file, const QString& table,
                       const QList<QList<db::Value>>& rows);
};

} // namespace testsupport
