/*
 * Fills a new SQLite file with rows inside one transaction that stays open from the constructor to
 * Commit. The constructor makes the file and its table and prepares the insert, Add runs that
 * insert once a row, and Commit ends the transaction, counts the rows and closes the connection. A
 * failure after the open and up to the commit goes through Discard, which deletes the file; db_ is
 * then null, so a later Add or Commit raises.
 */
#include "db/files/TableFileLoad.h"

#include "db/EngineError.h"
#include "db/FieldConversion.h"
#include "db/Identifier.h"
#include "db/files/SqliteError.h"
#include "db/files/TableFileSchema.h"

#include <QFile>
#include <QStringList>
#include <sqlite3.h>
#include <utility>

namespace db {
namespace {

// Pages of the transaction kept in memory before they are written out early; enough for the
// B-tree's upper levels and a run of leaves, well within the memory of a large import.
constexpr const char* kCacheSize = "PRAGMA cache_size=-32768"; // KiB

} // namespace

TableFileLoad::TableFileLoad(QString path, TableSchema schema)
    : path_(std::move(path)), schema_(std::move(schema)), db_(nullptr, sqlite3_close_v2) {
    // This has to come before the open: Discard deletes whatever is at path_, so a file that was
    // there before would be lost with a failed load.
    TableFileSchema::RefuseExisting(path_);
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path_.toUtf8().constData(), &raw,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE |
                                       SQLITE_OPEN_EXRESCODE | SQLITE_OPEN_NOMUTEX,
                                   nullptr);
    // SQLite usually hands back a handle even when the open fails; it is owned first, so that Fail
    // can read its message and close it.
    db_.reset(raw);
    if (rc != SQLITE_OK)
        Fail(rc);
    const QByteArray start =
        (QStringLiteral("PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL; "
                        "%1; BEGIN; %2;")
             .arg(QLatin1String(kCacheSize), TableFileSchema::CreateStatement(schema_)))
            .toUtf8();
    if (const int erc = sqlite3_exec(db_.get(), start.constData(), nullptr, nullptr, nullptr);
        erc != SQLITE_OK)
        Fail(erc);
    QStringList columns, parameters;
    for (const FieldDef& f : schema_.fields) {
        columns << QuoteIdentifier(f.name);
        parameters << QStringLiteral("?");
    }
    try {
        insert_ = SqliteStatement(db_.get(), QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                                 .arg(QuoteIdentifier(schema_.tableName),
                                                      columns.join(u", "), parameters.join(u", ")));
    } catch (...) {
        // The destructor does not run for a constructor that throws, so the file is removed here.
        Discard();
        throw;
    }
}

TableFileLoad::~TableFileLoad() {
    if (!finished_)
        Discard();
}

void TableFileLoad::Fail(int code) {
    // The message is taken from the connection before Discard closes it.
    core::Exception failure = SqliteError::FromConnection(db_.get(), code, path_);
    Discard();
    throw failure;
}

void TableFileLoad::Discard() noexcept {
    // The statement goes first: sqlite3_close_v2 keeps a connection open while a statement of it
    // remains.
    insert_ = {};
    // Autocommit is off only inside a transaction; some errors have already rolled it back.
    if (db_ && !sqlite3_get_autocommit(db_.get()))
        sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    db_.reset();
    QFile::remove(path_ + QStringLiteral("-journal"));
    QFile::remove(path_);
    finished_ = true; // nothing is left to undo
}

void TableFileLoad::Add(const QList<Value>& row) {
    if (!db_)
        throw EngineError::Make({QStringLiteral("The load has ended; no row can be added."),
                                 QStringLiteral("File: %1").arg(path_)});
    const QList<FieldDef>& fields = schema_.fields;
    try {
        // Parameters count from 1. With three fields and a row of two values, the third is bound
        // to an empty Value(); values past the last field are ignored.
        for (qsizetype i = 0; i < fields.size(); ++i)
            insert_.Bind(static_cast<int>(i + 1),
                         i < row.size() ? FieldConversion::Convert(fields[i], row[i]) : Value());
    } catch (...) {
        Discard();
        throw;
    }
    const int rc = insert_.Step();
    insert_.Reset();
    if (rc != SQLITE_DONE)
        Fail(rc);
}

qsizetype TableFileLoad::Commit() {
    if (!db_)
        throw EngineError::Make({QStringLiteral("The load has ended; it cannot be committed."),
                                 QStringLiteral("File: %1").arg(path_)});
    insert_ = {};
    if (const int rc = sqlite3_exec(db_.get(), "COMMIT", nullptr, nullptr, nullptr);
        rc != SQLITE_OK)
        Fail(rc);
    // Set before the count, so that a count that raises does not make the destructor delete a
    // committed file.
    finished_ = true;
    // Stays -1 when the count yields no row.
    qsizetype stored = -1;
    {
        SqliteStatement count(
            db_.get(),
            QStringLiteral("SELECT count(*) FROM %1").arg(QuoteIdentifier(schema_.tableName)));
        if (count.Step() == SQLITE_ROW)
            stored = static_cast<qsizetype>(count.ColumnInt64(0));
    }
    db_.reset();
    return stored;
}

} // namespace db
