/*
 * Wraps one prepared SQLite statement, carrying values in as parameters and out as columns. A run
 * goes Bind, Step, then Column while a row is there, and Reset before the next Bind, because
 * SQLite refuses to bind to a statement in the middle of a run.
 */
#include "db/files/SqliteStatement.h"

#include "db/files/SqliteError.h"

#include <sqlite3.h>
#include <utility>

namespace db {

SqliteStatement::SqliteStatement(sqlite3* db, const QString& sql) {
    const QByteArray utf8 = sql.toUtf8();
    // The persistent flag tells SQLite that the statement will be kept and reused for long.
    const int rc = sqlite3_prepare_v3(db, utf8.constData(), static_cast<int>(utf8.size()),
                                      SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr);
    if (rc != SQLITE_OK) {
        // Released here because the destructor does not run for an object whose constructor
        // throws.
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        // A statement that the file's schema refuses (a missing collation or function) names it.
        const char* file = sqlite3_db_filename(db, "main");
        throw SqliteError::FromConnection(db, rc, file ? QString::fromUtf8(file) : QString());
    }
}

SqliteStatement::~SqliteStatement() {
    sqlite3_finalize(stmt_);
}

SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : stmt_(std::exchange(other.stmt_, nullptr)) {}

SqliteStatement& SqliteStatement::operator=(SqliteStatement&& other) noexcept {
    // Without this test, a move onto itself would finalise the handle and then keep it.
    if (this != &other) {
        sqlite3_finalize(stmt_);
        stmt_ = std::exchange(other.stmt_, nullptr);
    }
    return *this;
}

void SqliteStatement::Bind(int index, const Value& value) {
    switch (value.kind()) {
    case Value::Kind::Null:
        sqlite3_bind_null(stmt_, index);
        break;
    case Value::Kind::Integer:
        sqlite3_bind_int64(stmt_, index, value.Integer());
        break;
    case Value::Kind::Real:
        sqlite3_bind_double(stmt_, index, value.Real());
        break;
    case Value::Kind::Text: {
        // The length is given in bytes, so "abc" passes 6. SQLITE_TRANSIENT makes SQLite copy the
        // characters during the call, so the value need not outlive it.
        const QStringView text = value.TextView();
        // An empty text is a text: a null pointer would bind no value instead.
        sqlite3_bind_text16(stmt_, index, text.isNull() ? u"" : text.utf16(),
                            static_cast<int>(text.size() * 2), SQLITE_TRANSIENT);
        break;
    }
    }
}

// Gives SQLite's code unchanged: SQLITE_ROW with a row, SQLITE_DONE at the end, otherwise an
// error. None of these is zero, so callers must compare with the constant.
int SqliteStatement::Step() {
    return sqlite3_step(stmt_);
}

void SqliteStatement::Reset() {
    sqlite3_reset(stmt_);
    // A reset alone keeps the bound values; clearing them makes any parameter not bound again NULL
    // in the next run.
    sqlite3_clear_bindings(stmt_);
}

int SqliteStatement::ColumnCount() const {
    return sqlite3_column_count(stmt_);
}

// SQLite converts as it reads, so a NULL column gives 0; Column keeps the two apart.
std::int64_t SqliteStatement::ColumnInt64(int index) const {
    return sqlite3_column_int64(stmt_, index);
}

Value SqliteStatement::Column(int index) const {
    switch (sqlite3_column_type(stmt_, index)) {
    case SQLITE_INTEGER:
        return Value(static_cast<std::int64_t>(sqlite3_column_int64(stmt_, index)));
    case SQLITE_FLOAT:
        return Value(sqlite3_column_double(stmt_, index));
    case SQLITE_NULL:
        return Value();
    case SQLITE_TEXT: {
        // Fetched before the length, so that the byte count is that of the UTF-8 form.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, index));
        return Value(QString::fromUtf8(text, sqlite3_column_bytes(stmt_, index)));
    }
    default: {
        // A blob reads as text: the table layer knows no other kind of value.
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt_, index));
        // A blob of no bytes comes as a null pointer with length 0 and gives an empty Text value,
        // not a Null one.
        return Value(QString::fromUtf8(bytes, sqlite3_column_bytes(stmt_, index)));
    }
    }
}

} // namespace db
