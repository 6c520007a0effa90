// The connection and its deadline: the steps of connecting, every wait on the socket bounded by
// the deadline (and cut by a stop), and one statement sent and its results taken.

#include "db/server/ServerConnection.h"

#include "db/EngineError.h"
#include "db/server/ConnectionStop.h"
#include "db/server/ServerConnectionText.h"
#include "db/server/SessionLimits.h"

#include <algorithm>
#include <cerrno>
#include <libpq-fe.h>
#include <poll.h>
#include <utility>

namespace db {

using namespace connectiontext;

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
                 .arg(qt_error_string(waitError_)));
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

} // namespace db
