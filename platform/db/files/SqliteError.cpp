/*
 * Turns a failed SQLite call into an engine error whose lines run from a plain meaning, where one
 * is known, to SQLite's own message with its code and then the file. FromConnection wraps the
 * lines that Describe builds. The message belongs to the connection's latest call, so it has to be
 * fetched before another call replaces it.
 */
#include "db/files/SqliteError.h"

#include "db/EngineError.h"

#include <sqlite3.h>
#include <utility>

namespace db {

core::Exception SqliteError::FromConnection(sqlite3* db, int code, const QString& file) {
    return EngineError::Make(Describe(db, code, file));
}

QStringList SqliteError::Describe(sqlite3* db, int code, const QString& file) {
    // Without a connection there is only the general text for the code.
    const QString detail = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(code));
    QStringList lines;
    // The low byte is the primary code, so extended codes share its case: SQLITE_BUSY_SNAPSHOT is
    // 517, and 517 & 0xff is 5, SQLITE_BUSY.
    switch (code & 0xff) {
    // This code covers many faults, so the message is matched by its start: "unknown function:
    // foo()" yields "function" and "foo". A message with none of these starts adds no line here.
    case SQLITE_ERROR:
        // The schema of the file names what this program's SQLite lacks.
        for (const auto& [prefix, what] :
             {std::pair{QStringLiteral("no such collation sequence: "),
                        QStringLiteral("collation")},
              std::pair{QStringLiteral("no such function: "), QStringLiteral("function")},
              // The structure check's words for a CHECK constraint's function.
              std::pair{QStringLiteral("unknown function: "), QStringLiteral("function")},
              std::pair{QStringLiteral("no such module: "), QStringLiteral("table module")}})
            if (detail.startsWith(prefix))
                lines << QStringLiteral("The table file uses a %1 that the program does not "
                                        "have: %2.")
                             .arg(what, detail.mid(prefix.size()).remove(QStringLiteral("()")));
        break;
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
        // The whole code is compared here, since the masked one cannot tell this case from other
        // read-only errors.
        lines << (code == SQLITE_READONLY_ROLLBACK
                      ? QStringLiteral("The table file was left in the middle of a write, and it "
                                       "can only be read: the write cannot be undone.")
                      : QStringLiteral("The table file can only be read."));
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
    lines << QStringLiteral("SQLite: %1 (%2)").arg(detail).arg(code);
    if (!file.isEmpty())
        lines << QStringLiteral("File: %1").arg(file);
    return lines;
}

} // namespace db
