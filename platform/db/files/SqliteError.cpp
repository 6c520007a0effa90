/*
 * Turns an SQLite result code into the lines of an engine error, with a plain meaning first where
 * the code has one here; FromConnection wraps the lines of Describe in an exception.
 */
#include "db/files/SqliteError.h"

#include "db/EngineError.h"

#include <sqlite3.h>

namespace db {

core::Exception SqliteError::FromConnection(sqlite3* db, int code, const QString& file) {
    return EngineError::Make(Describe(db, code, file));
}

QStringList SqliteError::Describe(sqlite3* db, int code, const QString& file) {
    QStringList lines;
    // The low byte is the primary code, so extended codes share its case: SQLITE_IOERR_READ is
    // 266, and 266 & 0xff is 10, SQLITE_IOERR.
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        lines << QStringLiteral("The table file is locked by another program.");
        break;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        lines << QStringLiteral("The table file is damaged.");
        break;
    case SQLITE_CANTOPEN:
        lines << QStringLiteral("The table file cannot be opened.");
        break;
    case SQLITE_READONLY:
        lines << QStringLiteral("The table file can only be read.");
        break;
    case SQLITE_IOERR:
        lines << QStringLiteral("The table file could not be read or written.");
        break;
    case SQLITE_FULL:
        lines << QStringLiteral("The disk is full.");
        break;
    default:
        break;
    }
    // The connection's message belongs to its latest call, so a caller must describe the failure
    // before it runs a ROLLBACK.
    const char* detail = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    lines << QStringLiteral("SQLite: %1 (%2)").arg(QString::fromUtf8(detail)).arg(code);
    if (!file.isEmpty())
        lines << QStringLiteral("File: %1").arg(file);
    return lines;
}

} // namespace db
