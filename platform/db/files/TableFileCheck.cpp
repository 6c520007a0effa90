/*
 * Raises an error for a table file that holds a trigger, has something other than an ordinary
 * table under the table's name, has the wrong length or is damaged inside. The three checks share
 * no state and work on the caller's connection. TableFile runs Objects before it reads the schema,
 * Length after that and Structure last, for a larger file through StructureCheck. Structure alone
 * can also answer that a lock kept it from checking.
 */
#include "db/files/TableFileCheck.h"

#include "db/EngineError.h"
#include "db/files/SqliteError.h"
#include "db/files/SqliteStatement.h"

#include <QFile>
#include <QStringList>
#include <memory>
#include <sqlite3.h>
#include <sys/stat.h>

namespace db {
namespace {

QString FileLine(const QString& path) {
    return QStringLiteral("File: %1").arg(path);
}

std::int64_t PragmaNumber(sqlite3* db, const QString& path, const char* pragma) {
    SqliteStatement statement(db, QString::fromLatin1(pragma));
    const int rc = statement.Step();
    if (rc != SQLITE_ROW)
        throw SqliteError::FromConnection(db, rc, path);
    return statement.ColumnInt64(0);
}

// The end of a read transaction begun for a check, however the check ends.
class ReadTransaction {
public:
    // When BEGIN fails the constructor throws and the destructor does not run, so no COMMIT is
    // sent for a transaction that never began.
    ReadTransaction(sqlite3* db, const QString& path) : db_(db) {
        const int rc = sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            throw SqliteError::FromConnection(db_, rc, path);
    }
    ~ReadTransaction() { sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr); }
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;

private:
    sqlite3* db_;
};

} // namespace

// Triggers count whatever table they are on; other objects only under the table's name, compared
// without ASCII case, so a view "ORDERS" is found for the table "orders". No matching row passes
// here: ReadSchema then reports the missing table.
void TableFileCheck::Objects(sqlite3* db, const QString& path, const QString& tableName) {
    SqliteStatement objects(
        db, QStringLiteral("SELECT type, name, tbl_name, sql LIKE 'CREATE VIRTUAL TABLE%' "
                           "FROM sqlite_schema WHERE type = 'trigger' "
                           "OR (name = ?1 COLLATE NOCASE AND type <> 'index') ORDER BY type"));
    objects.Bind(1, Value(tableName));
    int rc;
    while ((rc = objects.Step()) == SQLITE_ROW) {
        const QString type = objects.Column(0).Text();
        const QString name = objects.Column(1).Text();
        if (type == u"trigger")
            throw EngineError::Make(
                {QStringLiteral("The table file holds a trigger, which the program never makes: "
                                "it would run at every row stored."),
                 QStringLiteral("Trigger: \"%1\" on \"%2\"").arg(name, objects.Column(2).Text()),
                 FileLine(path)});
        const bool isVirtual = objects.ColumnInt64(3) != 0;
        if (type != u"table" || isVirtual)
            throw EngineError::Make(
                {QStringLiteral("The table file holds a %1 named \"%2\" where its table should be: "
                                "the program reads and writes only a table.")
                     .arg(isVirtual ? QStringLiteral("virtual table") : type, name),
                 FileLine(path)});
    }
    if (rc != SQLITE_DONE)
        throw SqliteError::FromConnection(db, rc, path);
}

void TableFileCheck::Length(sqlite3* db, const QString& path) {
    // The header's count and the file's length at one moment: no commit of another program comes
    // between them while this read lasts.
    const ReadTransaction read(db, path);
    // BEGIN alone takes no lock; this first read of the file does, so it has to come before the
    // stat.
    const std::int64_t pages = PragmaNumber(db, path, "PRAGMA page_count");
    const std::int64_t pageSize = PragmaNumber(db, path, "PRAGMA page_size");
    struct stat st{};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        throw EngineError::Make(
            {QStringLiteral("The table file cannot be opened."), FileLine(path)});
    const std::int64_t length = st.st_size;
    // In WAL mode (a file that can only be read, so that its WAL could not be folded in) the
    // newest pages may be in the WAL alone and the file itself shorter; it still holds whole pages.
    SqliteStatement mode(db, QStringLiteral("PRAGMA journal_mode"));
    const bool wal = mode.Step() == SQLITE_ROW && mode.Column(0).Text() == u"wal";
    // With 12 pages of 4096 bytes the length must be 49152. In WAL mode 45056 (11 whole pages)
    // passes too, while 49000 fails in either mode.
    const bool whole = wal ? length % pageSize == 0 : length == pages * pageSize;
    if (!whole)
        throw EngineError::Make(
            {QStringLiteral("The table file is damaged."),
             QStringLiteral("Its length is %1 bytes, where the %2 pages of %3 bytes that its "
                            "header gives take %4 bytes.")
                 .arg(length)
                 .arg(pages)
                 .arg(pageSize)
                 .arg(pages * pageSize),
             FileLine(path)});
}

bool TableFileCheck::Structure(sqlite3* db, const QString& path) {
    // The low byte of an extended code is its primary code: SQLITE_BUSY_SNAPSHOT, 517, gives 5,
    // SQLITE_BUSY.
    const auto lockedOut = [](int rc) {
        return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
    };
    // The first faults found are enough to tell; the whole list could be long.
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check(5)", -1, &raw, nullptr);
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> check(raw, sqlite3_finalize);
    QStringList found;
    if (rc == SQLITE_OK)
        while ((rc = sqlite3_step(check.get())) == SQLITE_ROW)
            found << QString::fromUtf8(
                reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0)));
    // Faults found before the lock was met are dropped with this answer; the check has to be made
    // again from the start.
    if (lockedOut(rc))
        return false;
    // An interrupt from StructureCheck's progress handler leaves here as an exception, which Run
    // discards once stop_ is set.
    if (rc != SQLITE_DONE)
        throw SqliteError::FromConnection(db, rc, path);
    // A sound file gives exactly one row, "ok"; any other result, even no row at all, counts as
    // damage.
    if (found == QStringList{QStringLiteral("ok")})
        return true;
    QStringList lines{QStringLiteral("The table file is damaged.")};
    for (const QString& fault : found)
        lines << QStringLiteral("SQLite: %1").arg(fault.simplified());
    lines << FileLine(path);
    throw EngineError::Make(lines);
}

} // namespace db
