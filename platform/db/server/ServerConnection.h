#pragma once

#include "core/Exception.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <functional>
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
//
// Every exchange is bounded by the deadline: a server that stays silent that long (its process
// stopped, a cable pulled, its machine frozen) fails the statement with "The database server
// cannot be reached." and the connection is dropped, so whatever it was doing is never continued.
//
// A write (BeginWrite) carries a token that its own transaction stores on the server. When the
// answer to its COMMIT is lost, the token is looked for on a new connection before anything is
// reported: the write was stored or it was not, and it can no longer be. When even that cannot be
// told (the server gone), the write's rows are kept, and the next write that stores the same rows
// stores nothing if the lost one turns out to have been stored.
class ServerConnection {
public:
    static constexpr std::chrono::milliseconds DefaultDeadline{10000};

    explicit ServerConnection(QString url, std::chrono::milliseconds deadline = DefaultDeadline);
    ~ServerConnection();
    ServerConnection(const ServerConnection&) = delete;
    ServerConnection& operator=(const ServerConnection&) = delete;

    const QString& Url() const { return url_; }
    std::chrono::milliseconds Deadline() const { return deadline_; }
    // Counts the connections made: a write begun on one connection cannot be committed on another.
    std::uint64_t Session() const { return session_; }

    // Connects now when not connected; a server that cannot be reached raises its own description,
    // and one that refuses the login says so.
    void Connect();
    // Runs one statement, values bound as parameters; a refusal raises the server's message,
    // headed by what it means for the table and naming the table.
    ServerResult Exec(const char* sql, const ServerParams& params, const QString& table);
    // The same, with the result in PostgreSQL's binary form.
    ServerResult ExecBinary(const char* sql, const ServerParams& params, const QString& table);

    // One transaction at a time on the connection.
    void Begin(const QString& table, const char* sql = "BEGIN");
    // A transaction that stores rows for a window, with its token (see above).
    void BeginWrite(const QString& table);
    // Notes a row that the write stores, as its statement's values.
    void NoteRow(const QString& table, const ServerParams& row);
    void Commit(const QString& table);
    void Rollback() noexcept;
    bool InTransaction() const { return inTransaction_; }

    // COPY ... FROM STDIN: begins it, sends rows in PostgreSQL's text form, and ends it (raising
    // the server's refusal of any row); Cancel drops what was sent.
    void CopyBegin(const QByteArray& sql, const QString& table);
    void CopyData(const QByteArray& rows, const QString& table);
    void CopyEnd(const QString& table);
    void CopyCancel() noexcept;
    // COPY ... TO STDOUT: each row as the server sends it (text form, its line end included),
    // handed to `row` while it arrives, never the whole result at once. When `stop` is set the
    // connection is dropped and false returned.
    bool CopyOut(const QByteArray& sql, const QString& table,
                 const std::function<void(const char* line, int length)>& row,
                 const std::atomic<bool>* stop);

    // The lines that describe a failed statement: its meaning, the server's own words, the table.
    QStringList Describe(const pg_result* result, const QString& table) const;

private:
    struct NotedRow {
        QString table;
        ServerParams values;
        bool operator==(const NotedRow&) const = default;
    };
    // A write whose COMMIT went unanswered and whose outcome is not known yet.
    struct Unsettled {
        QByteArray token;
        std::vector<NotedRow> rows;
    };

    ServerResult Run(const char* sql, const ServerParams& params, const QString& table, int format);
    // Sends a statement and waits, within the deadline, for its result; null when the connection
    // was lost or the server stayed silent (the connection is then dropped, lost_ says why).
    ServerResult Send(const char* sql, const ServerParams& params, int format);
    // Waits until the socket is ready for one of the poll events; false after the deadline.
    bool WaitSocket(short events);
    // Hands COPY data or its end to libpq (put: 1 taken, 0 full, -1 failed) and sends it.
    void PutCopy(const std::function<int()>& put, const QString& table);
    // Sends what libpq holds back; false when the connection was lost.
    bool FlushAll();
    // Takes every result of the statement sent; the first is the statement's.
    ServerResult Collect();
    void Drop(const QString& why);
    [[noreturn]] void ThrowUnreachable(const QStringList& more = {}) const;
    // A result that tells the connection is gone: dropped with libpq's words, and the exchange
    // ends as unreachable.
    void ThrowIfLost(const pg_result* result, const QStringList& more = {});
    // A connection to send on: made where no transaction runs; inside one, a lost connection is
    // never replaced, and the exchange ends as unreachable.
    void ConnectToSend(const QStringList& more);
    // Whether the write of this token was stored; asks on a connection of its own if need be.
    bool Stored(const QByteArray& token);
    // Looks for the outcome of a write whose answer was lost before this one begins.
    void SettleEarlierWrite();

    QString url_;
    std::chrono::milliseconds deadline_;
    QByteArray lastHost_, lastPort_; // of the last connection made: where the next starts past
    std::unique_ptr<pg_conn, void (*)(pg_conn*)> conn_;
    std::uint64_t session_ = 0;
    bool inTransaction_ = false;
    bool tokens_ = false; // the server has the token table's functions
    QString lost_;        // why the last connection was dropped
    QByteArray token_;    // the current write's, empty outside one
    QByteArray stored_;   // the last write known to be stored, whose token row may go
    std::vector<NotedRow> rows_;
    std::optional<Unsettled> unsettled_;
    // The rows of an earlier write found stored after its answer was lost: a write of the same rows
    // is that write again and stores nothing.
    std::optional<std::vector<NotedRow>> alreadyStored_;
};

} // namespace db
