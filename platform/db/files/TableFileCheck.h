#pragma once

#include <QString>

struct sqlite3;

namespace db {

// What a table file must be before any of its rows is served, beyond what SQLite itself refuses.
// Each check raises the engine's error naming the file.
class TableFileCheck {
public:
    // Nothing the program never makes: no trigger anywhere in the file (it would run on every row
    // stored), and the table's name held by a plain table, not a view or a virtual table. Indexes
    // are allowed. Reads the schema, so a hot journal has been rolled back once it returns.
    static void Objects(sqlite3* db, const QString& path, const QString& tableName);
    // The file's length is the header's page count times its page size. SQLite reads a page cut
    // short as if its missing tail held zeros, so a file cut inside a page would be served with
    // wrong rows. Made after the first read of the schema: a hot journal rolled back or a WAL
    // folded in first gives the file the length its header must match.
    static void Length(sqlite3* db, const QString& path);
    // PRAGMA quick_check: every page of every table and index walked, each b-tree's structure
    // checked (no comparison of indexes with their rows). False when the check could not be made
    // for a lock held past the busy timeout (the connection's error tells it); a check to be
    // made again, not damage.
    [[nodiscard]] static bool Structure(sqlite3* db, const QString& path);
    // Up to this length a file's structure is checked while it is opened (1.4 to 2.6 ms a MiB,
    // bench/FileCheckBench.cpp); a longer file is checked beside its first read.
    static constexpr qint64 CheckedAtOpen = qint64{1024} * 1024;
};

} // namespace db
