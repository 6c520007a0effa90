/*
 * Turns a connection URL into the keyword and value arrays that libpq connects with, resolving
 * host names under a deadline on the way. The constructor splits the parsed settings into plain
 * options and a list of hosts; Resolve then replaces each host name by one host per address found,
 * and For writes the chosen hosts back as parallel comma-separated lists. Each distinct name is
 * looked up on a detached thread that shares a Resolution with the waiter: a mutex guards its
 * outcome, and a pipe wakes the poll. Defaults and resolution must come before For, which reads
 * whatever the object holds by then.
 */
#include "db/server/ServerAddress.h"

#include "db/EngineError.h"
#include "db/server/ConnectionStop.h"

#include <QList>
#include <QStringList>
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <libpq-fe.h>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace db {
namespace {

const QString Unreachable = QStringLiteral("The database server cannot be reached.");

// Needs no resolving: a socket folder, an address already, or libpq's default.
bool Literal(const QByteArray& host) {
    if (host.isEmpty() || host.startsWith('/') || host.startsWith('@'))
        return true;
    unsigned char buffer[sizeof(in6_addr)];
    return ::inet_pton(AF_INET, host.constData(), buffer) == 1 ||
           ::inet_pton(AF_INET6, host.constData(), buffer) == 1;
}

// One name's resolution on a thread of its own, which may outlive the wait for it: the wait ends
// at the deadline, the resolver whenever the system's resolver returns. The pipe tells the waiter.
struct Resolution {
    // Set before the thread starts and not changed after, so it is read without the mutex; done,
    // addresses and error are read and written under it.
    QByteArray name;
    std::mutex mutex;
    bool done = false;
    QList<QByteArray> addresses;
    QString error;
    int pipe[2] = {-1, -1};
    // Runs when the last holder lets go, the waiter or the resolver's thread, so a resolver that
    // finishes late still writes to an open pipe.
    ~Resolution() {
        for (const int fd : pipe)
            if (fd >= 0)
                ::close(fd);
    }
};

void ResolveOne(const std::shared_ptr<Resolution>& r) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // One socket type, or the system would list each address once for every type it supports.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int failed = ::getaddrinfo(r->name.constData(), nullptr, &hints, &found);
    QList<QByteArray> addresses;
    for (const addrinfo* a = found; a != nullptr; a = a->ai_next) {
        char text[INET6_ADDRSTRLEN] = {};
        const void* where =
            a->ai_family == AF_INET
                ? static_cast<const void*>(
                      &reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr)
                : static_cast<const void*>(
                      &reinterpret_cast<const sockaddr_in6*>(a->ai_addr)->sin6_addr);
        if ((a->ai_family == AF_INET || a->ai_family == AF_INET6) &&
            ::inet_ntop(a->ai_family, where, text, sizeof text) != nullptr &&
            !addresses.contains(QByteArray(text)))
            addresses << QByteArray(text);
    }
    if (found != nullptr)
        ::freeaddrinfo(found);
    // The lookup itself ran without the mutex, so the waiter is never held up by it. The outcome
    // is stored before the byte is written: a waiter woken by the pipe finds done already set.
    const std::lock_guard lock(r->mutex);
    r->done = true;
    r->addresses = addresses;
    if (failed != 0)
        r->error =
            QStringLiteral("could not translate host name \"%1\" to address: %2")
                .arg(QString::fromUtf8(r->name), QString::fromLocal8Bit(::gai_strerror(failed)));
    const char one = 1;
    [[maybe_unused]] const ssize_t written = ::write(r->pipe[1], &one, 1);
}

// Waits until every resolution is done, the deadline has passed or the stop was requested.
void WaitFor(const std::vector<std::shared_ptr<Resolution>>& pending,
             std::chrono::milliseconds deadline, const ConnectionStop* stop) {
    using Clock = std::chrono::steady_clock;
    // Fixed once, so that neither an interrupted poll nor one name finishing early lengthens the
    // whole wait.
    const Clock::time_point end = Clock::now() + deadline;
    for (;;) {
        std::vector<pollfd> fds;
        for (const auto& r : pending) {
            // The byte in a pipe is never read, so a finished resolution's pipe stays readable; it
            // is left out of the next round, or poll would return at once over and over.
            const std::lock_guard lock(r->mutex);
            if (!r->done)
                fds.push_back({r->pipe[0], POLLIN, 0});
        }
        if (fds.empty())
            return;
        if (stop != nullptr)
            fds.push_back({stop->Descriptor(), POLLIN, 0});
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
        if (left.count() <= 0 || (stop != nullptr && stop->Requested()))
            return;
        const int ready = ::poll(fds.data(), fds.size(), static_cast<int>(left.count()));
        if (ready < 0 && errno != EINTR)
            return;
    }
}

} // namespace

ServerAddress::ServerAddress(const QString& url) {
    // Only the settings that the string itself gives have a value here; the rest are null and
    // skipped below, which lets SetDefault see them as not set.
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(url.toUtf8().constData(), &error);
    if (options == nullptr) {
        const QString why = error != nullptr ? QString::fromUtf8(error).trimmed() : QString();
        // libpq allocated the message, so libpq's own function frees it, after the text has been
        // copied.
        PQfreemem(error);
        throw EngineError::Make({QStringLiteral("The database URL cannot be read."), why});
    }
    QByteArray names, addresses, ports;
    for (const PQconninfoOption* o = options; o->keyword != nullptr; ++o) {
        if (o->val == nullptr)
            continue;
        if (qstrcmp(o->keyword, "host") == 0)
            names = o->val;
        else if (qstrcmp(o->keyword, "hostaddr") == 0)
            addresses = o->val;
        else if (qstrcmp(o->keyword, "port") == 0)
            ports = o->val;
        else
            options_.emplace_back(o->keyword, o->val);
    }
    PQconninfoFree(options);
    // The environment's hosts (PGHOST...) where the URL names none, so that they are resolved here
    // too; libpq's own default, the socket, needs none.
    if (names.isEmpty() && addresses.isEmpty())
        names = qgetenv("PGHOST"), addresses = qgetenv("PGHOSTADDR");
    // Looked up apart from the hosts: PGPORT also serves a URL that names a host but no port.
    if (ports.isEmpty())
        ports = qgetenv("PGPORT");
    const QList<QByteArray> nameList = names.split(','), addressList = addresses.split(',');
    const QList<QByteArray> portList = ports.split(',');
    const qsizetype count = std::max(nameList.size(), addressList.size());
    if (names.isEmpty() && addresses.isEmpty())
        return; // libpq's default host
    for (qsizetype i = 0; i < count; ++i) {
        // One port serves every host: "a,b" with "5433" gives 5433 to both. With "5433,5434" each
        // host takes the one at its place, and value() gives an empty entry where a list is too
        // short.
        Host host{nameList.value(i), addressList.value(i),
                  portList.size() == 1 ? portList[0] : portList.value(i)};
        // A numeric host is its own address, so that every host is named by an address the same
        // way.
        if (host.address.isEmpty() && !host.name.startsWith('/') && !host.name.startsWith('@') &&
            Literal(host.name))
            host.address = host.name;
        hosts_.push_back(host);
    }
}

void ServerAddress::SetDefault(const char* keyword, const QByteArray& value) {
    for (const auto& [k, v] : options_)
        if (k == keyword)
            return;
    options_.emplace_back(keyword, value);
}

void ServerAddress::Resolve(std::chrono::milliseconds deadline, const ConnectionStop* stop) {
    std::vector<std::shared_ptr<Resolution>> pending;
    for (const Host& host : hosts_) {
        if (!host.address.isEmpty() || Literal(host.name))
            continue;
        // A name listed twice, say with two ports, is looked up once; both hosts take their
        // addresses from the same resolution below.
        bool asked = false;
        for (const auto& r : pending)
            asked = asked || r->name == host.name;
        if (asked)
            continue;
        auto r = std::make_shared<Resolution>();
        r->name = host.name;
        if (::pipe2(r->pipe, O_CLOEXEC) != 0)
            throw EngineError::Make({Unreachable, qt_error_string(errno)});
        // The thread's own copy of the pointer keeps the Resolution alive after this call has
        // returned without it.
        std::thread([r] { ResolveOne(r); }).detach();
        pending.push_back(std::move(r));
    }
    if (pending.empty())
        return;
    WaitFor(pending, deadline, stop);
    // Built in the order of the old list: hosts a and b, where a has two addresses, become a, a,
    // b, each keeping its name and port.
    std::vector<Host> resolved;
    QStringList failures;
    for (const Host& host : hosts_) {
        if (!host.address.isEmpty() || Literal(host.name)) {
            resolved.push_back(host);
            continue;
        }
        for (const auto& r : pending) {
            if (r->name != host.name)
                continue;
            // The wait may have ended before this resolver did, so it can still be writing its
            // outcome.
            const std::lock_guard lock(r->mutex);
            if (!r->done)
                failures << QStringLiteral("The host name \"%1\" was not resolved within %2 s.")
                                .arg(QString::fromUtf8(host.name))
                                .arg(deadline.count() / 1000.0);
            else if (!r->error.isEmpty())
                failures << r->error;
            // Each address of the name is a host of its own, tried in turn as libpq would.
            for (const QByteArray& address : r->addresses)
                resolved.push_back({host.name, address, host.port});
        }
    }
    hosts_ = std::move(resolved);
    // Failures are reported only when no host is left; otherwise the names that failed are dropped
    // silently.
    if (hosts_.empty())
        throw EngineError::Make(QStringList{Unreachable} + failures);
}

ServerAddress::Arrays ServerAddress::For(const std::vector<Host>& hosts) const {
    Arrays arrays;
    for (const auto& [keyword, value] : options_) {
        arrays.keywords.push_back(keyword.constData());
        arrays.values.push_back(value.constData());
    }
    if (!hosts.empty()) {
        QList<QByteArray> names, addresses, ports;
        // With no address at all, hostaddr is left out; with some, hosts without one hold an empty
        // place, so that the lists stay equally long.
        bool anyAddress = false;
        for (const Host& h : hosts) {
            names << h.name;
            addresses << h.address;
            ports << h.port;
            anyAddress = anyAddress || !h.address.isEmpty();
        }
        arrays.storage.reserve(3);
        const std::pair<const char*, QByteArray> lists[] = {
            {"host", names.join(',')},
            {"hostaddr", anyAddress ? addresses.join(',') : QByteArray()},
            {"port", ports.join(',')}};
        // A list of empty entries joins to commas alone, one fewer than the hosts: three hosts
        // without ports give ",,". Such a list is not passed on.
        for (const auto& [keyword, joined] : lists) {
            if (joined.isEmpty() ||
                joined == QByteArray(static_cast<qsizetype>(hosts.size()) - 1, ','))
                continue;
            arrays.storage.push_back(joined);
            arrays.keywords.push_back(keyword);
            arrays.values.push_back(arrays.storage.back().constData());
        }
    }
    // libpq finds the end of the arrays by a null keyword.
    arrays.keywords.push_back(nullptr);
    arrays.values.push_back(nullptr);
    return arrays;
}

} // namespace db
