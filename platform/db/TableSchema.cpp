/*
 * Turns a table layout into SQL and creates a new SQLite file from it: CreateFile refuses an
 * existing path, then runs the text of CreateStatement in one transaction.
 */
#include "db/TableSchema.h"

#include "db/EngineError.h"
#include "db/Identifier.h"

#include <QFileInfo>
#include <QStringList>
#include <memory>
#include <sqlite3.h>

namespace db {

QString TableSchema::CreateStatement() const {
    QStringList columns;
    for (const FieldDef& f : fields)
        columns << QuoteIdentifier(f.name) + u' ' + f.Declaration();
    // With fields A and B and a keyFieldCount of 1 the list ends in PRIMARY KEY (A), the name
    // quoted; with 0 no key clause is written.
    if (keyFieldCount > 0) {
        QStringList key;
        for (int i = 0; i < keyFieldCount && i < fields.size(); ++i)
            key << QuoteIdentifier(fields[i].name);
        columns << QStringLiteral("PRIMARY KEY (%1)").arg(key.join(u", "));
    }
    return QStringLiteral("CREATE TABLE %1 (%2)")
        .arg(QuoteIdentifier(tableName), columns.join(u", "));
}

void TableSchema::CreateFile(const QString& path) const {
    if (QFileInfo::exists(path))
        throw EngineError::Make(
            {QStringLiteral("The table file exists already; it is not overwritten."),
             QStringLiteral("File: %1").arg(path)});
    sqlite3* raw = nullptr;
    const QByteArray file = path.toUtf8();
    int rc = sqlite3_open_v2(file.constData(), &raw,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXRESCODE,
                             nullptr);
    // Owned before rc is tested: SQLite usually returns a handle even when opening fails, and that
    // handle must be closed too.
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(raw, sqlite3_close_v2);
    if (rc == SQLITE_OK) {
        const QByteArray sql = (QStringLiteral("PRAGMA journal_mode=DELETE; BEGIN; ") +
                                CreateStatement() + QStringLiteral("; COMMIT;"))
                                   .toUtf8();
        rc = sqlite3_exec(db.get(), sql.constData(), nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK)
        throw EngineError::FromConnection(db.get(), rc, path);
}

} // namespace db
