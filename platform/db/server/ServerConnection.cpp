#include "db/server/ServerConnection.h"

#include "db/EngineError.h"
#include "db/server/ConnectionStop.h"
#include "db/server/ServerWords.h"
#include "db/server/SessionLimits.h"

#include <QRegularExpression>
#include <QUuid>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <libpq-fe.h>
#include <optional>
#include <poll.h>
#include <utility>

namespace db {
namespace {

// The files' busy timeout: a lock held longer by another desk is reported, never waited out. The
// second column tells whether the server has the functions of the write tokens.
// The limits that keep a lost session from holding the office (SessionLimits) go in the same
// statement.
const QString SessionSettings =
    QStringLiteral("set_config('lock_timeout', '2s', false), "
                   "to_regprocedure('unitselection_write(text,text)') IS NOT NULL");

QStringList Lines(const char* text) {
    QStringList lines;
    for (const QString& line : QString::fromUtf8(text).split(u'\n', Qt::SkipEmptyParts))
        if (const QString trimmed = line.trimmed(); !trimmed.isEmpty())
            lines << trimmed;
    return lines;
}

const QString Unreachable = QStringLiteral("The database server cannot be reached.");
const QString Refused = QStringLiteral("The database server refused the login.");

void Quiet(void* /*arg*/, const char* /*message*/) {
    // Notices (a table that exists already, say) are no errors: nothing is shown.
}

bool LostWith(const PGresult* result, const PGconn* conn) {
    return result == nullptr ||
           (PQresultStatus(result) == PGRES_FATAL_ERROR && PQstatus(conn) != CONNECTION_OK);
}

} // namespace

ServerConnection::ServerConnection(QString url, std::chrono::milliseconds deadline)
    : url_(std::move(url)), deadline_(deadline), conn_(nullptr, PQfinish) {}

ServerConnection::~ServerConnection() = default;

void ServerConnection::ThrowUnreachable(const QStringList& more) const {
    QStringList lines{Unreachable};
    if (conn_)
        lines << Lines(PQerrorMessage(conn_.get()));
    else if (!lost_.isEmpty())
        lines << lost_.split(u'\n');
    throw EngineError::Make(lines + more);
}

void ServerConnection::ThrowIfLost(const pg_result* result, const QStringList& more) {
    if (!LostWith(result, conn_.get()))
        return;
    if (conn_)
        Drop(Lines(PQerrorMessage(conn_.get())).join(u'\n'));
    ThrowUnreachable(more);
}

void ServerConnection::ConnectToSend(const QStringList& more) {
    // Outside a transaction nothing of a write has been sent yet: a connection that the server
    // closed meanwhile (a restart) is made again at once, and the statement goes on unharmed.
    if (!inTransaction_) {
        StillOpen();
        Connect();
    } else if (!conn_ || PQstatus(conn_.get()) != CONNECTION_OK)
        ThrowUnreachable(more); // the transaction is lost: never continued on a new connection
}

void ServerConnection::Drop(const QString& why) {
    lost_ = why;
    conn_.reset(); // the server ends whatever the connection was doing, uncommitted
}

ServerConnection::Wait ServerConnection::WaitSocket(short events) {
    const int socket = PQsocket(conn_.get());
    if (socket < 0)
        return Wait::Failed;
    pollfd fds[2] = {{socket, events, 0}, {stop_ ? stop_->Descriptor() : -1, POLLIN, 0}};
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + deadline_;
    for (;;) {
        if (stop_ != nullptr && stop_->Requested())
            return Wait::Stopped;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
        const int ready =
            ::poll(fds, stop_ ? 2 : 1, static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
        if (ready > 0 && fds[1].revents != 0)
            return Wait::Stopped;
        if (ready > 0)
            return Wait::Ready;
        if (ready == 0)
            return Wait::Silent;
        if (errno != EINTR) {
            waitError_ = errno;
            return Wait::Failed;
        }
    }
}

void ServerConnection::DropAfter(Wait wait) {
    switch (wait) {
    case Wait::Silent:
        Drop(QStringLiteral("The server gave no answer within %1 s.")
                 .arg(deadline_.count() / 1000.0));
        break;
    case Wait::Failed:
        Drop(QStringLiteral("Waiting for the server's answer failed: %1")
                 .arg(QString::fromLocal8Bit(std::strerror(waitError_))));
        break;
    case Wait::Stopped:
        Drop(QStringLiteral("The read was stopped."));
        break;
    case Wait::Ready:
        break;
    }
}

bool ServerConnection::StillOpen() {
    // A server that ends a connection says why before it closes it: what came is read until
    // nothing more is there, so that the close behind the words is seen too.
    for (;;) {
        if (!conn_ || PQstatus(conn_.get()) != CONNECTION_OK)
            return false;
        pollfd fd{PQsocket(conn_.get()), POLLIN, 0};
        if (::poll(&fd, 1, 0) <= 0)
            return true; // nothing came: open as far as can be told
        if (PQconsumeInput(conn_.get()) == 0 || PQstatus(conn_.get()) != CONNECTION_OK) {
            Drop(Lines(PQerrorMessage(conn_.get())).join(u'\n'));
            return false;
        }
    }
}

void ServerConnection::Connect() {
    if (conn_ && PQstatus(conn_.get()) == CONNECTION_OK)
        return;
    // A lost connection's transaction is gone with it.
    inTransaction_ = false;
    token_.clear();
    rows_.clear();
    OpenFirstAnswering(Address());
    ThrowIfRefused();
    SetUpSession();
}

ServerAddress ServerConnection::Address() const {
    ServerAddress address(url_);
    const qint64 ms = deadline_.count();
    // Keepalives find a dead peer of an idle connection; the user timeout drops one whose sent
    // data goes unacknowledged. The URL's own settings win.
    address.SetDefault("application_name", "unitselection");
    address.SetDefault("client_encoding", "UTF8");
    address.SetDefault("keepalives", "1");
    address.SetDefault("keepalives_idle", QByteArray::number(std::max<qint64>(1, ms / 1000)));
    address.SetDefault("keepalives_interval", QByteArray::number(std::max<qint64>(1, ms / 3000)));
    address.SetDefault("keepalives_count", "3");
    address.SetDefault("tcp_user_timeout", QByteArray::number(ms));
    address.Resolve(deadline_, stop_);
    return address;
}

std::vector<ServerAddress::Host>::const_iterator
ServerConnection::Current(const std::vector<ServerAddress::Host>& hosts) const {
    const QByteArray name = PQhost(conn_.get()), port = PQport(conn_.get());
    const QByteArray address = PQhostaddr(conn_.get());
    return std::find_if(hosts.begin(), hosts.end(), [&](const ServerAddress::Host& h) {
        return (h.name == name || h.address == name) && (h.port.isEmpty() || h.port == port) &&
               (address.isEmpty() || h.address.isEmpty() || h.address == address);
    });
}

void ServerConnection::OpenFirstAnswering(const ServerAddress& address) {
    std::vector<ServerAddress::Host> hosts = address.Hosts();
    // Once a connection is lost, the next starts past the host it was on: after a failover, the
    // old primary may be silent, and waiting out its deadline first would be lost time.
    if (const auto at = last_ ? std::find(hosts.begin(), hosts.end(), *last_) : hosts.end();
        at != hosts.end())
        std::rotate(hosts.begin(), at + 1, hosts.end());
    for (;;) {
        const ServerAddress::Arrays arrays = address.For(hosts);
        conn_.reset(PQconnectStartParams(arrays.keywords.data(), arrays.values.data(), 0));
        if (!conn_)
            throw EngineError::Make({Unreachable});
        // The server's error codes in its messages, so that a refused login is told from the rest.
        PQsetErrorVerbosity(conn_.get(), PQERRORS_VERBOSE);
        if (AwaitConnection()) {
            if (const auto here = Current(hosts);
                here != hosts.end() && PQstatus(conn_.get()) == CONNECTION_OK)
                last_ = *here;
            return;
        }
        // libpq goes on by itself past a host that refuses or fails, but the deadline of a silent
        // one is this program's own: the hosts past it are tried.
        const auto silent = Current(hosts);
        if (silent == hosts.end() || silent + 1 == hosts.end()) {
            DropAfter(Wait::Silent);
            ThrowUnreachable();
        }
        hosts.erase(hosts.begin(), silent + 1);
    }
}

bool ServerConnection::AwaitConnection() {
    PostgresPollingStatusType polling = PGRES_POLLING_WRITING;
    while (PQstatus(conn_.get()) != CONNECTION_BAD && polling != PGRES_POLLING_OK &&
           polling != PGRES_POLLING_FAILED) {
        const Wait wait = WaitSocket(polling == PGRES_POLLING_WRITING ? POLLOUT : POLLIN);
        if (wait == Wait::Silent)
            return false;
        if (wait != Wait::Ready) {
            DropAfter(wait);
            ThrowUnreachable();
        }
        polling = PQconnectPoll(conn_.get());
    }
    return true;
}

void ServerConnection::ThrowIfRefused() {
    if (PQstatus(conn_.get()) == CONNECTION_OK)
        return;
    // "FATAL:  28P01: password authentication failed ...": the code is the server's; the
    // message is shown without it and without the server's source location.
    static const QRegularExpression code(QStringLiteral("(FATAL|ERROR):  ([0-9A-Z]{5}): "));
    const QString message = QString::fromUtf8(PQerrorMessage(conn_.get()));
    const QRegularExpressionMatch found = code.match(message);
    const bool refused = (found.hasMatch() && found.captured(2).startsWith(u"28")) ||
                         message.contains(u"fe_sendauth:");
    QStringList lines{refused ? Refused
                              : ServerWords::ForConnection(found.captured(2),
                                                           QString::fromUtf8(PQdb(conn_.get())),
                                                           Unreachable)};
    for (QString line : Lines(message.toUtf8().constData())) {
        if (line.startsWith(u"LOCATION:"))
            continue;
        lines << line.replace(code, QStringLiteral("\\1:  "));
    }
    if (refused)
        lines << QStringLiteral("The password of a role goes in ~/.pgpass (or the file that "
                                "PGPASSFILE names); the server's pg_hba.conf says who may log "
                                "in from where.");
    Drop(lines.mid(1).join(u'\n'));
    throw EngineError::Make(lines);
}

void ServerConnection::SetUpSession() {
    PQsetErrorVerbosity(conn_.get(), PQERRORS_DEFAULT);
    PQsetNoticeProcessor(conn_.get(), Quiet, nullptr);
    PQsetnonblocking(conn_.get(), 1);
    ++session_;
    verify_ = true;
    const QByteArray sql = SessionLimits::SessionStatement(deadline_, SessionSettings);
    const ServerResult settings = Send(sql.constData(), {}, 0);
    ThrowIfLost(settings.get());
    if (PQresultStatus(settings.get()) != PGRES_TUPLES_OK)
        throw EngineError::Make(Describe(settings.get(), {}));
    tokens_ = PQgetvalue(settings.get(), 0, PQnfields(settings.get()) - 1)[0] == 't';
}

bool ServerConnection::FlushAll() {
    for (;;) {
        const int flushed = PQflush(conn_.get());
        if (flushed == 0)
            return true;
        if (flushed < 0) {
            Drop(Lines(PQerrorMessage(conn_.get())).join(u'\n'));
            return false;
        }
        if (const Wait wait = WaitSocket(POLLIN | POLLOUT); wait != Wait::Ready) {
            DropAfter(wait);
            return false;
        }
        if (PQconsumeInput(conn_.get()) == 0) {
            Drop(Lines(PQerrorMessage(conn_.get())).join(u'\n'));
            return false;
        }
    }
}

ServerResult ServerConnection::Collect() {
    ServerResult first(nullptr, PQclear);
    for (;;) {
        while (PQisBusy(conn_.get())) {
            if (const Wait wait = WaitSocket(POLLIN); wait != Wait::Ready) {
                DropAfter(wait);
                return ServerResult(nullptr, PQclear);
            }
            if (PQconsumeInput(conn_.get()) == 0) {
                // What libpq read before the break, an error result, says more than nothing.
                break;
            }
        }
        ServerResult next(PQgetResult(conn_.get()), PQclear);
        if (!next)
            break;
        const ExecStatusType status = PQresultStatus(next.get());
        if (!first)
            first = std::move(next);
        if (status == PGRES_COPY_IN || status == PGRES_COPY_OUT || status == PGRES_COPY_BOTH)
            break;
        if (PQstatus(conn_.get()) != CONNECTION_OK)
            break;
    }
    if (!first && conn_)
        Drop(Lines(PQerrorMessage(conn_.get())).join(u'\n'));
    return first;
}

ServerResult ServerConnection::Send(const char* sql, const ServerParams& params, int format) {
    std::vector<const char*> values;
    std::vector<int> lengths;
    values.reserve(params.size());
    lengths.reserve(params.size());
    for (const auto& p : params) {
        values.push_back(p ? p->constData() : nullptr);
        lengths.push_back(p ? static_cast<int>(p->size()) : 0);
    }
    if (PQsendQueryParams(conn_.get(), sql, static_cast<int>(params.size()), nullptr, values.data(),
                          lengths.data(), nullptr, format) == 0) {
        Drop(Lines(PQerrorMessage(conn_.get())).join(u'\n'));
        return ServerResult(nullptr, PQclear);
    }
    if (!FlushAll())
        return ServerResult(nullptr, PQclear);
    return Collect();
}

QStringList ServerConnection::Describe(const pg_result* result, const QString& table) const {
    QStringList lines;
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const QByteArray code = state ? QByteArray(state) : QByteArray();
    if (!conn_ || PQstatus(conn_.get()) != CONNECTION_OK || code.startsWith("08") ||
        code.startsWith("57P"))
        lines << Unreachable;
    else if (const QString meaning = ServerWords::Meaning(code, result); !meaning.isEmpty())
        lines << meaning;
    const char* primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    if (primary != nullptr)
        lines << QStringLiteral("PostgreSQL: %1 (%2)")
                     .arg(QString::fromUtf8(primary), QString::fromLatin1(code));
    else if (conn_)
        lines << Lines(PQerrorMessage(conn_.get()));
    else if (!lost_.isEmpty())
        lines << lost_.split(u'\n');
    if (!table.isEmpty())
        lines << QStringLiteral("Table: %1").arg(table);
    return lines;
}

ServerResult ServerConnection::Run(const char* sql, const ServerParams& params,
                                   const QString& table, int format) {
    const QStringList tableLine =
        table.isEmpty() ? QStringList() : QStringList{QStringLiteral("Table: %1").arg(table)};
    ConnectToSend(tableLine);
    ServerResult result = Send(sql, params, format);
    ThrowIfLost(result.get(), tableLine);
    const ExecStatusType status = PQresultStatus(result.get());
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
        return result;
    // A lock held past the timeout by a commit that waits for a missing standby is not another
    // desk's write: the words say what the administrator does.
    const char* state = PQresultErrorField(result.get(), PG_DIAG_SQLSTATE);
    if (state != nullptr && qstrcmp(state, "55P03") == 0)
        if (const QStringList standby = StandbyWords(0); !standby.isEmpty())
            throw EngineError::Make(standby + Describe(result.get(), table).mid(1));
    throw EngineError::Make(Describe(result.get(), table));
}

ServerResult ServerConnection::Exec(const char* sql, const ServerParams& params,
                                    const QString& table) {
    return Run(sql, params, table, 0);
}

ServerResult ServerConnection::ExecBinary(const char* sql, const ServerParams& params,
                                          const QString& table) {
    return Run(sql, params, table, 1);
}

void ServerConnection::Begin(const QString& table, const char* sql) {
    Exec(sql, {}, table);
    inTransaction_ = true;
}

bool ServerConnection::Stored(const QByteArray& token) {
    // The token goes in again: where the lost write's transaction still runs, this waits for its
    // end, so that it cannot commit after the answer given here. The look is rolled back: it
    // commits nothing (so waits for no standby), and a token found stays for the next look.
    const bool own = !inTransaction_;
    if (own)
        Begin({});
    try {
        const ServerResult result = Exec("SELECT \"unitselection_stored\"($1)", {token}, {});
        const bool stored = PQgetvalue(result.get(), 0, 0)[0] == 't';
        if (own)
            Rollback();
        return stored;
    } catch (...) {
        if (own)
            Rollback();
        throw;
    }
}

void ServerConnection::SettleEarlierWrite(Unsettled& earlier) {
    lacking_ = false;
    bool stored = false;
    try {
        stored = Stored(earlier.token);
    } catch (const core::Exception&) {
        // Its server process may still be waiting for a standby, holding the write's locks.
        if (const QStringList standby = StandbyWords(earlier.backend); !standby.isEmpty())
            throw EngineError::Make(standby);
        throw;
    }
    // Not found is an answer only from a server that has the write before it (which that write
    // removed the token of, where it was stored); elsewhere the write stays unsettled.
    if (!stored && verify_ && Checkable() && !Stored(stored_))
        ThrowLacking();
    verify_ = false;
    if (stored) {
        alreadyStored_ = std::move(earlier.rows);
        stored_ = earlier.token;
        storedAt_ = std::chrono::steady_clock::now();
    }
    unsettled_.reset();
}

void ServerConnection::CheckLastWriteHere() {
    if (!inTransaction_)
        ConnectToSend({});
    if (!verify_ || !tokens_)
        return;
    if (unsettled_ && !inTransaction_) {
        SettleEarlierWrite(*unsettled_);
        return;
    }
    lacking_ = false;
    if (Checkable() && !Stored(stored_))
        ThrowLacking();
    verify_ = false;
}

bool ServerConnection::Checkable() const {
    // Every write removes the tokens left for a day (by desks that ended): an older one proves
    // nothing by its absence.
    return tokens_ && !stored_.isEmpty() &&
           std::chrono::steady_clock::now() - storedAt_ < std::chrono::hours(20);
}

void ServerConnection::ThrowLacking() {
    lacking_ = true;
    const QString server =
        QStringLiteral("Server: %1:%2")
            .arg(QString::fromUtf8(PQhost(conn_.get())), QString::fromUtf8(PQport(conn_.get())));
    Rollback();
    throw EngineError::Make(
        {QStringLiteral("The database server lacks rows that this desk stored: nothing is stored "
                        "on it."),
         QStringLiteral("Stop the office's work and call the administrator: this server may have "
                        "taken over without the last writes of the server before it."),
         server});
}

QStringList ServerConnection::StandbyWords(int backend) {
    // On a connection of its own: this one may be gone, or in a transaction that failed.
    try {
        ServerConnection side(url_, deadline_);
        const ServerResult result = side.Exec(
            "SELECT EXISTS (SELECT 1 FROM pg_stat_activity WHERE pid = $1 AND wait_event = "
            "'SyncRep') OR (current_setting('synchronous_standby_names') <> '' AND NOT EXISTS "
            "(SELECT 1 FROM pg_stat_replication))",
            {QByteArray::number(backend)}, {});
        if (PQgetvalue(result.get(), 0, 0)[0] != 't')
            return {};
    } catch (const core::Exception&) {
        return {};
    }
    return {QStringLiteral("The database server is waiting for its synchronous standby server, "
                           "which does not answer: no write is stored until it does."),
            QStringLiteral("The administrator brings the standby back, or lets the server go on "
                           "without it (synchronous_standby_names set empty and the settings "
                           "reloaded); the same confirm then stores nothing twice.")};
}

void ServerConnection::BeginWrite(const QString& table) {
    CheckLastWriteHere();
    if (unsettled_)
        SettleEarlierWrite(*unsettled_);
    Begin(table);
    rows_.clear();
    // The server may have changed while the write began: checked again in its transaction.
    CheckLastWriteHere();
    if (!tokens_)
        return; // tables made before the tokens were
    token_ = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    try {
        // The token of the last write known stored goes in the same statement.
        Exec("SELECT \"unitselection_write\"($1, $2)",
             {token_, stored_.isEmpty() ? std::nullopt : std::optional<QByteArray>(stored_)},
             table);
    } catch (...) {
        Rollback();
        throw;
    }
}

void ServerConnection::NoteRow(const QString& table, const ServerParams& row) {
    if (!token_.isEmpty())
        rows_.push_back({table, row});
}

void ServerConnection::Commit(const QString& table) {
    const QStringList tableLine{QStringLiteral("Table: %1").arg(table)};
    if (alreadyStored_ && !token_.isEmpty()) {
        const bool again = !rows_.empty() && *alreadyStored_ == rows_;
        alreadyStored_.reset();
        if (again) {
            Rollback(); // the same rows, stored by the write whose answer was lost
            return;
        }
    }
    if (inTransaction_ && (!conn_ || PQstatus(conn_.get()) != CONNECTION_OK)) {
        Rollback();
        ThrowUnreachable(tableLine + QStringList{QStringLiteral("Nothing was stored.")});
    }
    if (!conn_)
        Connect();
    // Its server process, which may go on waiting for a standby after the answer is lost.
    const int backend = PQbackendPID(conn_.get());
    ServerResult result = Send("COMMIT", {}, 0);
    const bool wasInTransaction = std::exchange(inTransaction_, false);
    const QByteArray token = std::exchange(token_, {});
    std::vector<NotedRow> rows = std::exchange(rows_, {});
    if (LostWith(result.get(), conn_.get())) {
        if (conn_)
            Drop(Lines(PQerrorMessage(conn_.get())).join(u'\n'));
        if (!wasInTransaction || token.isEmpty())
            ThrowUnreachable(tableLine + QStringList{QStringLiteral(
                                             "Whether the rows were stored is not known.")});
        SettleLostCommit(token, std::move(rows), tableLine, backend);
        return;
    }
    if (PQresultStatus(result.get()) != PGRES_COMMAND_OK)
        throw EngineError::Make(QStringList{QStringLiteral("The rows could not be stored.")} +
                                Describe(result.get(), table));
    // A transaction that an earlier statement aborted answers COMMIT with ROLLBACK.
    if (qstrcmp(PQcmdStatus(result.get()), "COMMIT") != 0)
        throw EngineError::Make({QStringLiteral("The rows could not be stored."),
                                 QStringLiteral("PostgreSQL: the transaction was rolled back"),
                                 QStringLiteral("Table: %1").arg(table)});
    if (!token.isEmpty()) {
        stored_ = token;
        storedAt_ = std::chrono::steady_clock::now();
    }
}

void ServerConnection::SettleLostCommit(const QByteArray& token, std::vector<NotedRow> rows,
                                        const QStringList& tableLine, int backend) {
    const QString lost = lost_;
    unsettled_ = Unsettled{token, std::move(rows), backend};
    try {
        SettleEarlierWrite(*unsettled_);
    } catch (const core::Exception&) {
        if (lacking_)
            throw;
        const QStringList standby = StandbyWords(backend);
        lost_ = lost;
        conn_.reset();
        if (!standby.isEmpty())
            throw EngineError::Make(standby + tableLine);
        ThrowUnreachable(tableLine + QStringList{QStringLiteral(
                                         "Whether the rows were stored is not known yet: the "
                                         "same confirm, once the server answers, stores them "
                                         "only if they were not.")});
    }
    // Settled: this write itself, not one to come, is the one that was stored or not.
    alreadyStored_.reset();
    if (stored_ == token)
        return;
    lost_ = lost;
    conn_.reset();
    ThrowUnreachable(tableLine + QStringList{QStringLiteral("Nothing was stored.")});
}

void ServerConnection::Rollback() noexcept {
    if (inTransaction_ && conn_ && PQstatus(conn_.get()) == CONNECTION_OK) {
        const ServerResult result = Send("ROLLBACK", {}, 0);
        if (conn_ && LostWith(result.get(), conn_.get()))
            conn_.reset();
    }
    inTransaction_ = false;
    token_.clear();
    rows_.clear();
}

void ServerConnection::CopyBegin(const QByteArray& sql, const QString& table) {
    ConnectToSend({QStringLiteral("Table: %1").arg(table)});
    ServerResult result = Send(sql.constData(), {}, 0);
    ThrowIfLost(result.get(), {QStringLiteral("Table: %1").arg(table)});
    if (PQresultStatus(result.get()) != PGRES_COPY_IN)
        throw EngineError::Make(Describe(result.get(), table));
}

void ServerConnection::PutCopy(const std::function<int()>& put, const QString& table) {
    for (;;) {
        if (!conn_)
            ThrowUnreachable({QStringLiteral("Table: %1").arg(table)});
        const int sent = put();
        if (sent < 0)
            throw EngineError::Make(Describe(nullptr, table));
        if (sent == 1)
            break;
        // The send buffer is full: wait until the server takes some of it.
        if (!FlushAll())
            ThrowUnreachable({QStringLiteral("Table: %1").arg(table)});
    }
    if (!FlushAll())
        ThrowUnreachable({QStringLiteral("Table: %1").arg(table)});
}

void ServerConnection::CopyData(const QByteArray& rows, const QString& table) {
    PutCopy(
        [&] { return PQputCopyData(conn_.get(), rows.constData(), static_cast<int>(rows.size())); },
        table);
}

void ServerConnection::CopyEnd(const QString& table) {
    PutCopy([&] { return PQputCopyEnd(conn_.get(), nullptr); }, table);
    const ServerResult result = Collect();
    ThrowIfLost(result.get(), {QStringLiteral("Table: %1").arg(table)});
    if (PQresultStatus(result.get()) != PGRES_COMMAND_OK)
        throw EngineError::Make(Describe(result.get(), table));
}

bool ServerConnection::CopyOut(const QByteArray& sql, const QString& table,
                               const std::function<void(const char* line, int length)>& row) {
    const QStringList tableLine{QStringLiteral("Table: %1").arg(table)};
    ConnectToSend(tableLine);
    {
        const ServerResult begun = Send(sql.constData(), {}, 0);
        ThrowIfLost(begun.get(), tableLine);
        if (PQresultStatus(begun.get()) != PGRES_COPY_OUT)
            throw EngineError::Make(Describe(begun.get(), table));
    }
    for (;;) {
        if (stop_ != nullptr && stop_->Requested()) {
            DropAfter(Wait::Stopped);
            return false;
        }
        char* line = nullptr;
        const int length = PQgetCopyData(conn_.get(), &line, 1);
        if (length > 0) {
            row(line, length);
            PQfreemem(line);
            continue;
        }
        if (length == -1)
            break; // the end of the rows: the statement's own result follows
        const Wait wait = length < -1 ? Wait::Ready : WaitSocket(POLLIN);
        if (wait == Wait::Stopped) {
            DropAfter(wait);
            return false;
        }
        if (wait != Wait::Ready) {
            DropAfter(wait);
            ThrowUnreachable(tableLine);
        }
        if (length < -1 || PQconsumeInput(conn_.get()) == 0) {
            Drop(Lines(PQerrorMessage(conn_.get())).join(u'\n'));
            ThrowUnreachable(tableLine);
        }
    }
    const ServerResult result = Collect();
    ThrowIfLost(result.get(), tableLine);
    if (PQresultStatus(result.get()) != PGRES_COMMAND_OK)
        throw EngineError::Make(Describe(result.get(), table));
    return true;
}

void ServerConnection::CopyCancel() noexcept {
    if (!conn_ || PQstatus(conn_.get()) != CONNECTION_OK)
        return;
    // The end may not fit in the send buffer at once: sent as the server takes what is there.
    for (;;) {
        const int put = PQputCopyEnd(conn_.get(), "cancelled");
        if (put == 1)
            break;
        if (put < 0 || !FlushAll()) {
            conn_.reset();
            return;
        }
    }
    if (FlushAll())
        Collect();
}

} // namespace db
