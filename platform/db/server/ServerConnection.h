#pragma once

#include "core/Exception.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

struct pg_conn;
struct pg_result;

namespace db {

// Values of one statement, each bound as a parameter in PostgreSQL's text form; none: SQL NULL.
using ServerParams = std::vector<std::optional<QByteArray>>;

// The result of one statement, cleared with its owner.
using ServerResult = std::unique_ptr<pg_result, void (*)(pg_result*)>;

// This run's connection to a PostgreSQL server (libpq), shared by every table on it. It connects
// at its first statement; a connection lost (the server restarted, the network gone) fails the
// statement that met it, and the next statement connects again.
class ServerConnection {
public:
    explicit ServerConnection(QString url);
    ~ServerConnection();
    ServerConnection(const ServerConnection&) = delete;
    ServerConnection& operator=(const ServerConnection&) = delete;

    const QString& Url() const { return url_; }
    // Counts the connections made: a write begun on one connection cannot be committed on another.
    std::uint64_t Session() const { return session_; }

    // Connects now when not connected; a server that cannot be reached raises its own description.
    void Connect();
    // Runs one statement, values bound as parameters; a refusal raises the server's message,
    // headed by what it means for the table and naming the table.
    ServerResult Exec(const char* sql, const ServerParams& params, const QString& table);
    // The same, with the result in PostgreSQL's binary form.
    ServerResult ExecBinary(const char* sql, const ServerParams& params, const QString& table);

    // One transaction at a time on the connection.
    void Begin(const QString& table);
    void Commit(const QString& table);
    void Rollback() noexcept;
    bool InTransaction() const { return inTransaction_; }

    // COPY ... FROM STDIN: begins it, sends rows in PostgreSQL's text form, and ends it (raising
    // the server's refusal of any row); Cancel drops what was sent.
    void CopyBegin(const QByteArray& sql, const QString& table);
    void CopyData(const QByteArray& rows, const QString& table);
    void CopyEnd(const QString& table);
    void CopyCancel() noexcept;

    // The lines that describe a failed statement: its meaning, the server's own words, the table.
    QStringList Describe(const pg_result* result, const QString& table) const;

private:
    ServerResult Run(const char* sql, const ServerParams& params, const QString& table, int format);
    [[noreturn]] void ThrowUnreachable() const;

    QString url_;
    std::unique_ptr<pg_conn, void (*)(pg_conn*)> conn_;
    std::uint64_t session_ = 0;
    bool inTransaction_ = false;
};

} // namespace db
