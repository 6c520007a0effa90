#pragma once

#include "core/Exception.h"

#include <QString>
#include <QStringList>

struct sqlite3;

namespace db {

// The table engine's own errors: one line for each entry of its error list, naming the file.
class EngineError {
public:
    static core::Exception Make(const QStringList& lines);
    // The engine's description of a failed SQLite call on a connection.
    static core::Exception FromConnection(sqlite3* db, int code, const QString& file = {});
    // The same description as lines: what it means, SQLite's own words, the file.
    static QStringList Describe(sqlite3* db, int code, const QString& file = {});
    // A component-level refusal ("Table1: Field 'x' not found"), class EDatabaseError.
    static core::Exception Dataset(const QString& componentName, const QString& message);
    // A field that refuses a value, class EDatabaseError.
    static core::Exception Field(const QString& message);
};

} // namespace db
