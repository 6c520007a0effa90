#pragma once

#include "db/Value.h"

#include <QString>

struct sqlite3;
struct sqlite3_stmt;

namespace db {

// A prepared statement, finalised with its owner. Values are only ever bound as parameters.
class SqliteStatement {
public:
    SqliteStatement() = default;
    SqliteStatement(sqlite3* db, const QString& sql);
    ~SqliteStatement();
    SqliteStatement(SqliteStatement&& other) noexcept;
    SqliteStatement& operator=(SqliteStatement&& other) noexcept;
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    explicit operator bool() const { return stmt_ != nullptr; }

    void Bind(int index, const Value& value); // index from 1
    // Steps once: true while a row is available, false when done; an engine error returns its code.
    int Step();
    void Reset();
    int ColumnCount() const;
    Value Column(int index) const; // index from 0
    std::int64_t ColumnInt64(int index) const;
    // For loops that read many rows without making a value per field.
    sqlite3_stmt* Handle() const { return stmt_; }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

} // namespace db
