/*
 * Turns a table layout into CREATE TABLE text and makes new SQLite files from it. CreateAll checks
 * the paths and then calls Create for each file, which checks its own path again, opens the file
 * and runs the statement in a transaction. TableFileLoad uses CreateStatement and RefuseExisting
 * too, so a change to either also alters bulk loads.
 */
#include "db/files/TableFileSchema.h"

#include "db/EngineError.h"
#include "db/Identifier.h"
#include "db/files/SqliteError.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <memory>
#include <sqlite3.h>

namespace db {

QString TableFileSchema::CreateStatement(const TableSchema& schema) {
    QStringList columns;
    for (const FieldDef& f : schema.fields)
        columns << QuoteIdentifier(f.name) + u' ' + f.Declaration();
    // The key is the leading fields in schema order: fields A, B, C with a count of 2 give a key
    // of A and B. A count past the last field takes them all, and 0 leaves the clause out.
    if (schema.keyFieldCount > 0) {
        QStringList key;
        for (int i = 0; i < schema.keyFieldCount && i < schema.fields.size(); ++i)
            key << QuoteIdentifier(schema.fields[i].name);
        columns << QStringLiteral("PRIMARY KEY (%1)").arg(key.join(u", "));
    }
    return QStringLiteral("CREATE TABLE %1 (%2)")
        .arg(QuoteIdentifier(schema.tableName), columns.join(u", "));
}

void TableFileSchema::RefuseExisting(const QString& path) {
    // A folder at the path counts as existing too.
    if (QFileInfo::exists(path))
        throw EngineError::Make(
            {QStringLiteral("The table file exists already; it is not overwritten."),
             QStringLiteral("File: %1").arg(path)});
}

void TableFileSchema::Create(const TableSchema& schema, const QString& path) {
    RefuseExisting(path);
    sqlite3* raw = nullptr;
    const QByteArray file = path.toUtf8();
    int rc = sqlite3_open_v2(file.constData(), &raw,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXRESCODE,
                             nullptr);
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(raw, sqlite3_close_v2);
    if (rc == SQLITE_OK) {
        const QByteArray sql = (QStringLiteral("PRAGMA journal_mode=DELETE; BEGIN; ") +
                                CreateStatement(schema) + QStringLiteral("; COMMIT;"))
                                   .toUtf8();
        rc = sqlite3_exec(db.get(), sql.constData(), nullptr, nullptr, nullptr);
    }
    // A failed open skips the SQL and arrives here as well; db is still open, so its message can
    // be read.
    if (rc != SQLITE_OK)
        throw SqliteError::FromConnection(db.get(), rc, path);
}

void TableFileSchema::CreateAll(const QString& folder,
                                const QList<std::pair<QString, TableSchema>>& files) {
    const QDir dir(folder);
    // Check them all first, so that a refusal leaves no partly made set behind.
    for (const auto& [file, schema] : files)
        RefuseExisting(dir.absoluteFilePath(file));
    // A file name listed twice passes the loop above and is refused here, by the check in Create.
    for (const auto& [file, schema] : files)
        Create(schema, dir.absoluteFilePath(file));
}

} // namespace db
