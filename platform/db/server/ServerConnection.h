#pragma once

#include "core/Exception.h"
#include "db/server/ServerAddress.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct pg_conn;
struct pg_result;

namespace db {

class ConnectionStop;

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
//
// A connection made again (after a loss, a failover, a restart) first checks, before its first
// write, that the last write this desk was told was stored is on that server: a server that lacks
// it (a standby promoted without it) takes no write from this desk, which says so at every write.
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
    // Every wait of this connection ends at once when the stop is requested (a background read's).
    void StopOn(const ConnectionStop* stop) { stop_ = stop; }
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
    // handed to `row` while it arrives, never the whole result at once. When the connection's stop
    // is requested the connection is dropped and false returned.
    bool CopyOut(const QByteArray& sql, const QString& table,
                 const std::function<void(const char* line, int length)>& row);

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
        int backend = 0; // the server process that ran it, which may still be waiting
    };
    // How a wait for the socket ended.
    enum class Wait { Ready, Silent, Failed, Stopped };

    // The steps of Connect: where to, the first host that answers, its refusal, the session.
    ServerAddress Address() const;
    void OpenFirstAnswering(const ServerAddress& address);
    // Polls libpq's connection until it is made or fails; false when the host stays silent.
    bool AwaitConnection();
    void ThrowIfRefused();
    void SetUpSession();
    // The host of the connection being made or made, among those tried.
    std::vector<ServerAddress::Host>::const_iterator
    Current(const std::vector<ServerAddress::Host>& hosts) const;
    // Whether the connection is still there, read from the socket without waiting: a server that
    // closed it meanwhile (a restart) has said so; then it is dropped.
    bool StillOpen();
    // Drops the connection with the words for how a wait ended.
    void DropAfter(Wait wait);

    ServerResult Run(const char* sql, const ServerParams& params, const QString& table, int format);
    // Sends a statement and waits, within the deadline, for its result; null when the connection
    // was lost or the server stayed silent (the connection is then dropped, lost_ says why).
    ServerResult Send(const char* sql, const ServerParams& params, int format);
    // Waits, within the deadline, until the socket is ready for one of the poll events.
    Wait WaitSocket(short events);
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
    // Whether the write of this token is on the server, its token kept there; where the write's
    // transaction still runs, waits for its end, so that it cannot commit after the answer.
    bool Stored(const QByteArray& token);
    // Looks for the outcome of a write whose answer was lost before this one begins.
    void SettleEarlierWrite(Unsettled& earlier);
    // On a connection made since the last write, checks that the last write known stored is on
    // this server; raises, storing nothing, where it is not.
    void CheckLastWriteHere();
    [[noreturn]] void ThrowLacking();
    // Whether the last write known stored can be looked for: its token is young enough.
    bool Checkable() const;
    // What to say when the server process of a write (0: none known) or the server itself waits
    // for a synchronous standby that does not answer; empty when it does not.
    QStringList StandbyWords(int backend);
    // A COMMIT whose answer was lost: its outcome looked for on whichever server answers next.
    void SettleLostCommit(const QByteArray& token, std::vector<NotedRow> rows,
                          const QStringList& tableLine, int backend);

    QString url_;
    std::chrono::milliseconds deadline_;
    std::optional<ServerAddress::Host> last_; // of the last connection: where the next starts past
    const ConnectionStop* stop_ = nullptr;
    int waitError_ = 0; // errno of the last failed poll
    std::unique_ptr<pg_conn, void (*)(pg_conn*)> conn_;
    std::uint64_t session_ = 0;
    bool inTransaction_ = false;
    bool tokens_ = false;  // the server has the token table's functions
    bool verify_ = false;  // connected since the last write: its server not checked yet
    bool lacking_ = false; // the server lacks the last write known stored
    QString lost_;         // why the last connection was dropped
    QByteArray token_;     // the current write's, empty outside one
    QByteArray stored_;    // the last write known to be stored, whose token row may go
    std::chrono::steady_clock::time_point storedAt_; // when, by this desk's clock
    std::vector<NotedRow> rows_;
    std::optional<Unsettled> unsettled_;
    // The rows of an earlier write found stored after its answer was lost: a write of the same rows
    // is that write again and stores nothing.
    std::optional<std::vector<NotedRow>> alreadyStored_;
};

} // namespace db
