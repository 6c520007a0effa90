#pragma once

#include "core/Exception.h"

#include <QString>
#include <QStringList>

struct sqlite3;

namespace db {

// The engine's error (EngineError) for a failed SQLite call on a table file.
class SqliteError {
public:
    // The engine's description of a failed SQLite call on a connection.
    static core::Exception FromConnection(sqlite3* db, int code, const QString& file = {});
    // The same description as lines: what it means, SQLite's own words, the file.
    static QStringList Describe(sqlite3* db, int code, const QString& file = {});
};

} // namespace db
