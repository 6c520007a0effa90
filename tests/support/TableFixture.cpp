/*
 * Reads and writes table files through SQLite directly. Each call opens its own connection with
 * OpenFile and closes it on return, so nothing is held between calls. SQLite's message is thrown
 * as a runtime_error when an open, a prepare or an insert fails. Bind and Query translate between
 * db::Value and SQLite's storage classes in opposite directions.
 */
#include "support/TableFixture.h"

#include "data/DefaultSchema.h"
#include "db/files/TableFileSchema.h"

#include <QDir>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>
#include <stdexcept>

namespace testsupport {
namespace {

using Connection = std::unique_ptr<sqlite3, int (*)(sqlite3*)>;

Connection OpenFile(const QString& file) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open(file.toUtf8().constData(), &raw);
    // SQLite usually hands out a handle even when opening fails, and it has to be closed too.
    // Owning it before the check does that, and the message is copied before the handle goes.
    Connection db(raw, sqlite3_close_v2);
    if (rc != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(raw));
    // Like any program on the tables, it waits a while for a lock that a reader holds: the
    // engine reads a file's rows in the background after it opened the file.
    sqlite3_busy_timeout(db.get(), 5000);
    return db;
}

// Binds one value to a parameter; SQLite numbers parameters from 1.
void Bind(sqlite3_stmt* stmt, int index, const db::Value& v) {
    switch (v.kind()) {
    case db::Value::Kind::Null:
        sqlite3_bind_null(stmt, index);
        break;
    case db::Value::Kind::Integer:
        sqlite3_bind_int64(stmt, index, v.Integer());
        break;
    case db::Value::Kind::Real:
        sqlite3_bind_double(stmt, index, v.Real());
        break;
    case db::Value::Kind::Text: {
        const QByteArray utf8 = v.Text().toUtf8();
        // SQLITE_TRANSIENT makes SQLite take its own copy, since utf8 is gone at the end of this
        // case, before the statement runs.
        sqlite3_bind_text(stmt, index, utf8.constData(), static_cast<int>(utf8.size()),
                          SQLITE_TRANSIENT);
        break;
    }
    }
}

} // namespace

void TableFixture::Exec(const QString& file, const QString& sql) {
    Connection db = OpenFile(file);
    char* error = nullptr;
    if (sqlite3_exec(db.get(), sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        // The message belongs to SQLite: it is copied first, then freed, then thrown.
        const std::string message = error ? error : "sqlite3_exec failed";
        sqlite3_free(error);
        throw std::runtime_error(message);
    }
}

QList<QList<db::Value>> TableFixture::Query(const QString& file, const QString& sql) {
    Connection db = OpenFile(file);
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db.get(), sql.toUtf8().constData(), -1, &raw, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db.get()));
    // Declared after db, so the statement is finalized before its connection closes.
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> stmt(raw, sqlite3_finalize);
    QList<QList<db::Value>> rows;
    while (sqlite3_step(stmt.get()) == SQLITE_ROW) {
        QList<db::Value> row;
        for (int c = 0; c < sqlite3_column_count(stmt.get()); ++c) {
            // The type is asked for each value, not once per column, because SQLite lets rows of
            // one column hold different types.
            switch (sqlite3_column_type(stmt.get(), c)) {
            case SQLITE_INTEGER:
                row << db::Value(static_cast<std::int64_t>(sqlite3_column_int64(stmt.get(), c)));
                break;
            case SQLITE_FLOAT:
                row << db::Value(sqlite3_column_double(stmt.get(), c));
                break;
            case SQLITE_NULL:
                row << db::Value();
                break;
            // Text, and a blob as well, is read as UTF-8.
            default:
                row << db::Value(QString::fromUtf8(
                    reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), c))));
            }
        }
        rows << row;
    }
    return rows;
}

// Writes to the working directory, so a test sets its own folder first.
void TableFixture::CreateDefaultTables() {
    db::TableFileSchema::CreateAll(QDir::currentPath(), data::DefaultSchema::All());
}

// Each row is a statement of its own outside a transaction: when one fails, the rows before it
// stay stored.
void TableFixture::Insert(const QString& file, const QString& table,
                          const QList<QList<db::Value>>& rows) {
    Connection db = OpenFile(file);
    for (const auto& row : rows) {
        QStringList marks;
        for (qsizetype i = 0; i < row.size(); ++i)
            marks << QStringLiteral("?");
        // One mark for each value: a row of three gives VALUES (?,?,?), filled in the table's
        // column order.
        const QString sql =
            QStringLiteral("INSERT INTO \"%1\" VALUES (%2)").arg(table, marks.join(u','));
        sqlite3_stmt* raw = nullptr;
        if (sqlite3_prepare_v2(db.get(), sql.toUtf8().constData(), -1, &raw, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db.get()));
        std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> stmt(raw, sqlite3_finalize);
        // The row counts from 0 and the parameters from 1.
        for (int i = 0; i < row.size(); ++i)
            Bind(stmt.get(), i + 1, row[i]);
        if (sqlite3_step(stmt.get()) != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(db.get()));
    }
}

} // namespace testsupport
