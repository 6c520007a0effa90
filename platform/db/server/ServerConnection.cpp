#include "db/server/ServerConnection.h"

#include "db/EngineError.h"

#include <QRegularExpression>
#include <QUuid>
#include <cerrno>
#include <libpq-fe.h>
#include <optional>
#include <poll.h>
#include <utility>

namespace db {
namespace {

// The files' busy timeout: a lock held longer by another desk is reported, never waited out. The
// second column tells whether the server has the functions of the write tokens.
constexpr const char* SessionSettings =
    "SELECT set_config('lock_timeout', '2s', false), "
    "to_regprocedure('unitselection_write(text,text)') IS NOT NULL";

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

// The hosts of a connection string, with their ports, starting after the one named: where a
// connection goes on when that host is silent (a frozen primary before its standby), and where
// it starts again once its connection there is lost. libpq goes on by itself past a host that
// refuses or fails, but the deadline of a silent one is this program's own. With `around`, the
// hosts up to the one named follow the rest. None when the string names one host, or the one
// named is the last and `around` is not asked.
std::optional<std::pair<QByteArray, QByteArray>> HostsAfter(const QByteArray& conninfo,
                                                            const QByteArray& host,
                                                            const QByteArray& port, bool around) {
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(conninfo.constData(), &error);
    PQfreemem(error);
    if (options == nullptr)
        return std::nullopt;
    QByteArray hosts, ports;
    for (const PQconninfoOption* o = options; o->keyword != nullptr; ++o) {
        if (o->val != nullptr && qstrcmp(o->keyword, "host") == 0)
            hosts = o->val;
        else if (o->val != nullptr && qstrcmp(o->keyword, "port") == 0)
            ports = o->val;
    }
    PQconninfoFree(options);
    const QList<QByteArray> hostList = hosts.split(',');
    QList<QByteArray> portList = ports.split(',');
    // One port (or none) is every host's.
    while (portList.size() < hostList.size())
        portList << portList.value(0);
    for (qsizetype i = 0; i < hostList.size() && hostList.size() > 1; ++i) {
        if (hostList[i] != host || (!portList[i].isEmpty() && portList[i] != port))
            continue;
        QList<QByteArray> nextHosts = hostList.mid(i + 1), nextPorts = portList.mid(i + 1);
        if (around) {
            nextHosts += hostList.mid(0, i + 1);
            nextPorts += portList.mid(0, i + 1);
        }
        if (nextHosts.isEmpty())
            return std::nullopt;
        return std::pair{nextHosts.join(','), nextPorts.join(',')};
    }
    return std::nullopt;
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
    if (!inTransaction_)
        Connect();
    else if (!conn_ || PQstatus(conn_.get()) != CONNECTION_OK)
        ThrowUnreachable(more); // the transaction is lost: never continued on a new connection
}

void ServerConnection::Drop(const QString& why) {
    lost_ = why;
    conn_.reset(); // the server ends whatever the connection was doing, uncommitted
}

bool ServerConnection::WaitSocket(short events) {
    const int socket = PQsocket(conn_.get());
    if (socket < 0)
        return false;
    pollfd fd{socket, events, 0};
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + deadline_;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
        const int ready = ::poll(&fd, 1, static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
        if (ready > 0)
            return true;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

void ServerConnection::Connect() {
    if (conn_ && PQstatus(conn_.get()) == CONNECTION_OK)
        return;
    // A lost connection's transaction is gone with it.
    inTransaction_ = false;
    token_.clear();
    rows_.clear();
    const QByteArray url = url_.toUtf8();
    const qint64 ms = deadline_.count();
    const QByteArray seconds = QByteArray::number(std::max<qint64>(1, ms / 1000));
    const QByteArray interval = QByteArray::number(std::max<qint64>(1, ms / 3000));
    const QByteArray userTimeout = QByteArray::number(ms);
    // Given before the URL, so that the URL's own settings win. Keepalives find a dead peer of an
    // idle connection; the user timeout drops one whose sent data goes unacknowledged.
    // Given before the URL, so that the URL's own settings win; the hosts still to try, after it.
    const char* keywords[] = {"application_name",
                              "client_encoding",
                              "keepalives",
                              "keepalives_idle",
                              "keepalives_interval",
                              "keepalives_count",
                              "tcp_user_timeout",
                              "dbname",
                              nullptr,
                              nullptr,
                              nullptr};
    const char* values[] = {"unitselection",
                            "UTF8",
                            "1",
                            seconds.constData(),
                            interval.constData(),
                            "3",
                            userTimeout.constData(),
                            url.constData(),
                            nullptr,
                            nullptr,
                            nullptr};
    // Once a connection is lost, the next starts past the host it was on: after a failover, the
    // old primary may be silent, and waiting out its deadline first would be lost time.
    std::optional<std::pair<QByteArray, QByteArray>> rest;
    if (!lastHost_.isEmpty())
        rest = HostsAfter(url, lastHost_, lastPort_, true);
    for (;;) {
        if (rest) {
            keywords[8] = "host";
            values[8] = rest->first.constData();
            keywords[9] = "port";
            values[9] = rest->second.constData();
        }
        conn_.reset(PQconnectStartParams(keywords, values, 1));
        if (!conn_)
            throw EngineError::Make({Unreachable});
        // The server's error codes in its messages, so that a refused login is told from the rest.
        PQsetErrorVerbosity(conn_.get(), PQERRORS_VERBOSE);
        PostgresPollingStatusType polling = PGRES_POLLING_WRITING;
        bool silent = false;
        while (PQstatus(conn_.get()) != CONNECTION_BAD && polling != PGRES_POLLING_OK &&
               polling != PGRES_POLLING_FAILED) {
            if (!WaitSocket(polling == PGRES_POLLING_WRITING ? POLLOUT : POLLIN)) {
                silent = true;
                break;
            }
            polling = PQconnectPoll(conn_.get());
        }
        if (!silent)
            break;
        // The hosts past the silent one: of the list being tried, which may be past the last.
        const QByteArray tried =
            rest ? QByteArray("host='" + rest->first + "' port='" + rest->second + "'") : url;
        rest = HostsAfter(tried, PQhost(conn_.get()), PQport(conn_.get()), false);
        if (!rest) {
            Drop(QStringLiteral("The server gave no answer within %1 s.").arg(ms / 1000.0));
            ThrowUnreachable();
        }
    }
    if (PQstatus(conn_.get()) != CONNECTION_OK) {
        // "FATAL:  28P01: password authentication failed ...": the code is the server's; the
        // message is shown without it and without the server's source location.
        static const QRegularExpression code(QStringLiteral("(FATAL|ERROR):  ([0-9A-Z]{5}): "));
        const QString message = QString::fromUtf8(PQerrorMessage(conn_.get()));
        const QRegularExpressionMatch found = code.match(message);
        const bool refused = (found.hasMatch() && found.captured(2).startsWith(u"28")) ||
                             message.contains(u"fe_sendauth:");
        QStringList lines{refused ? Refused : Unreachable};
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
    PQsetErrorVerbosity(conn_.get(), PQERRORS_DEFAULT);
    PQsetNoticeProcessor(conn_.get(), Quiet, nullptr);
    PQsetnonblocking(conn_.get(), 1);
    ++session_;
    lastHost_ = PQhost(conn_.get());
    lastPort_ = PQport(conn_.get());
    const ServerResult settings = Send(SessionSettings, {}, 0);
    ThrowIfLost(settings.get());
    if (PQresultStatus(settings.get()) != PGRES_TUPLES_OK)
        throw EngineError::Make(Describe(settings.get(), {}));
    tokens_ = PQgetvalue(settings.get(), 0, 1)[0] == 't';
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
        if (!WaitSocket(POLLIN | POLLOUT)) {
            Drop(QStringLiteral("The server gave no answer within %1 s.")
                     .arg(deadline_.count() / 1000.0));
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
            if (!WaitSocket(POLLIN)) {
                Drop(QStringLiteral("The server gave no answer within %1 s.")
                         .arg(deadline_.count() / 1000.0));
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
    else if (code == "55P03" || code == "40P01")
        lines << QStringLiteral("The table file is locked by another program.");
    else if (code == "42501" || code == "25006")
        lines << QStringLiteral("The table can only be read.");
    else if (code == "42P01")
        lines << QStringLiteral("The table does not exist on the database server.");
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
    // end, so that it cannot commit after the answer given here.
    const ServerResult result = Exec("SELECT \"unitselection_stored\"($1)", {token}, {});
    return PQgetvalue(result.get(), 0, 0)[0] == 't';
}

void ServerConnection::SettleEarlierWrite() {
    const bool stored = Stored(unsettled_->token);
    if (stored)
        alreadyStored_ = std::move(unsettled_->rows);
    unsettled_.reset();
}

void ServerConnection::BeginWrite(const QString& table) {
    if (unsettled_)
        SettleEarlierWrite();
    Begin(table);
    rows_.clear();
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
        const QString lost = lost_;
        bool stored = false;
        try {
            stored = Stored(token);
        } catch (const core::Exception&) {
            unsettled_ = Unsettled{token, std::move(rows)};
            lost_ = lost;
            conn_.reset();
            ThrowUnreachable(tableLine + QStringList{QStringLiteral(
                                             "Whether the rows were stored is not known yet: the "
                                             "same confirm, once the server answers, stores them "
                                             "only if they were not.")});
        }
        if (stored) {
            stored_.clear(); // its token row went with the look
            return;
        }
        lost_ = lost;
        conn_.reset();
        ThrowUnreachable(tableLine + QStringList{QStringLiteral("Nothing was stored.")});
    }
    if (PQresultStatus(result.get()) != PGRES_COMMAND_OK)
        throw EngineError::Make(QStringList{QStringLiteral("The rows could not be stored.")} +
                                Describe(result.get(), table));
    // A transaction that an earlier statement aborted answers COMMIT with ROLLBACK.
    if (qstrcmp(PQcmdStatus(result.get()), "COMMIT") != 0)
        throw EngineError::Make({QStringLiteral("The rows could not be stored."),
                                 QStringLiteral("PostgreSQL: the transaction was rolled back"),
                                 QStringLiteral("Table: %1").arg(table)});
    if (!token.isEmpty())
        stored_ = token;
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
                               const std::function<void(const char* line, int length)>& row,
                               const std::atomic<bool>* stop) {
    const QStringList tableLine{QStringLiteral("Table: %1").arg(table)};
    ConnectToSend(tableLine);
    {
        const ServerResult begun = Send(sql.constData(), {}, 0);
        ThrowIfLost(begun.get(), tableLine);
        if (PQresultStatus(begun.get()) != PGRES_COPY_OUT)
            throw EngineError::Make(Describe(begun.get(), table));
    }
    for (;;) {
        if (stop != nullptr && *stop) {
            Drop(QStringLiteral("The read was stopped."));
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
        if (length < -1 || !WaitSocket(POLLIN) || PQconsumeInput(conn_.get()) == 0) {
            if (length >= -1 && PQstatus(conn_.get()) == CONNECTION_OK)
                Drop(QStringLiteral("The server gave no answer within %1 s.")
                         .arg(deadline_.count() / 1000.0));
            else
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
    if (PQputCopyEnd(conn_.get(), "cancelled") != 1 || !FlushAll())
        return;
    Collect();
}

} // namespace db
