/*
 * Stands between a PostgreSQL client and its server, and cuts a connection at a chosen statement.
 * One thread runs Accept and starts a Relay thread for each client, with a server connection of
 * its own. Relay cuts the client's bytes into protocol messages, asks Meets whether one is the
 * armed statement, and otherwise passes the traffic on. The mutex guards the rule, which Arm may
 * replace while relays run; the flags are atomics. The wake pipe gets every thread out of its poll
 * when the proxy is destroyed.
 */
#include "support/CommitProxy.h"

#include <QUrl>
#include <QUrlQuery>
#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace testsupport {
namespace {

// send may take only part of the data, so it is repeated for the rest. MSG_NOSIGNAL turns a peer
// that has gone into a plain false, where SIGPIPE would end the whole test program.
bool SendAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        data += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

// The caller makes sure that four bytes are there. They are copied out because the number, in
// network byte order, may start at an odd offset behind the type byte.
std::uint32_t Length(const std::string& buffer, std::size_t at) {
    std::uint32_t length = 0;
    std::memcpy(&length, buffer.data() + at, 4);
    return ntohl(length);
}

// The whole protocol messages at the front of a stream: the startup message has no type byte.
// Gives the length of the first one, or 0 while it is not all there.
std::size_t FirstMessage(const std::string& buffer, bool typed) {
    const std::size_t head = typed ? 1 : 0;
    if (buffer.size() < head + 4)
        return 0;
    // The length counts its own four bytes but not the type byte: a simple Query of COMMIT says 4
    // + 7 = 11 and takes 12 bytes.
    const std::size_t size = head + Length(buffer, head);
    return buffer.size() >= size ? size : 0;
}

// A Parse or simple Query message whose statement is `sql`.
bool IsStatement(const std::string& message, const std::string& sql) {
    // With its closing zero the text must match as a whole, so COMMIT does not match COMMIT
    // PREPARED.
    const std::string text = sql + '\0';
    if (message[0] == 'Q')
        return message.compare(5, std::string::npos, text) == 0;
    if (message[0] != 'P')
        return false;
    // An unnamed statement has its zero right at 5 and its text from 6. The parameter types after
    // the text are not compared.
    const std::size_t name = message.find('\0', 5); // the statement's name, then its text
    return name != std::string::npos && message.compare(name + 1, text.size(), text) == 0;
}

} // namespace

CommitProxy::CommitProxy(const QString& serverUrl, Break when, bool refuseAfterwards)
    : rule_{when, "COMMIT", {}}, refuseAfterwards_(refuseAfterwards) {
    const QUrlQuery query(QUrl(serverUrl).query());
    // The server names its socket after its port: host=/tmp/pg and port=5433 give
    // /tmp/pg/.s.PGSQL.5433.
    socketPath_ = (query.queryItemValue(QStringLiteral("host")) + QStringLiteral("/.s.PGSQL.") +
                   query.queryItemValue(QStringLiteral("port")))
                      .toStdString();
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0, so the system picks a free one; getsockname reads it back for Url.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(listener_, 16) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0 ||
        ::pipe(wake_) != 0)
        throw std::runtime_error("the proxy cannot listen");
    port_ = ntohs(address.sin_port);
    // Started last, as the thread uses the listener and the pipe at once.
    acceptor_ = std::thread([this] { Accept(); });
}

// The byte is never read, so the pipe stays readable for every thread that polls it. The acceptor
// is joined first: after that relays_ can no longer grow while it is walked. The descriptors are
// closed only when no thread uses them.
CommitProxy::~CommitProxy() {
    stopping_ = true;
    [[maybe_unused]] const ssize_t woken = ::write(wake_[1], "x", 1);
    acceptor_.join();
    for (std::thread& relay : relays_)
        relay.join();
    ::close(listener_);
    ::close(wake_[0]);
    ::close(wake_[1]);
}

// Both modes are off because a client would otherwise open with an encryption request, which has
// no type byte either, and Relay expects just one such message.
QString CommitProxy::Url(const QString& database) const {
    return QStringLiteral(
               "postgresql://postgres@127.0.0.1:%1/%2?sslmode=disable&gssencmode=disable")
        .arg(port_)
        .arg(database);
}

void CommitProxy::Accept() {
    for (;;) {
        pollfd fds[2] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0 || (fds[1].revents & POLLIN) != 0 || stopping_)
            return;
        const int client = ::accept(listener_, nullptr, nullptr);
        if (client < 0)
            continue;
        // The connection is taken and closed at once, so the client sees it end before any answer.
        if (refusing_) {
            ::close(client);
            continue;
        }
        const std::lock_guard lock(mutex_);
        relays_.emplace_back([this, client] { Relay(client); });
    }
}

// Replaces whatever rule was there, met or not. broke_ is not reset, so Broke() stays true after
// an earlier break.
void CommitProxy::Arm(Break when, std::string sql, std::function<void()> meanwhile) {
    const std::lock_guard lock(mutex_);
    rule_ = {when, std::move(sql), std::move(meanwhile)};
    armed_ = true;
}

// Matching and disarming happen under one lock, so only one of several relays can meet a rule. The
// relay gets a copy, which a later Arm does not change.
std::optional<CommitProxy::Rule> CommitProxy::Meets(const std::string& message) {
    const std::lock_guard lock(mutex_);
    if (!armed_ || !IsStatement(message, rule_.sql))
        return std::nullopt;
    armed_ = false;
    return rule_;
}

void CommitProxy::AnswerAndEnd(int client, const std::string& answer) {
    // Corked, the answer waits for the end, which then goes with it: the client can never read
    // the one and find the connection still open.
    const int cork = 1;
    ::setsockopt(client, IPPROTO_TCP, TCP_CORK, &cork, sizeof cork);
    SendAll(client, answer.data(), answer.size());
    ::shutdown(client, SHUT_WR);
}

void CommitProxy::Broken() {
    // Set before broke_, so that a test which sees Broke() already finds new connections refused.
    if (refuseAfterwards_)
        refusing_ = true;
    broke_ = true;
}

void CommitProxy::Relay(int client) {
    const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // One byte less than the field is copied at most, and the address was zeroed, so the path
    // keeps its closing zero.
    std::strncpy(address.sun_path, socketPath_.c_str(), sizeof address.sun_path - 1);
    if (server < 0 ||
        ::connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(client);
        if (server >= 0)
            ::close(server);
        return;
    }
    std::string fromClient, fromServer;
    bool startup = true;     // the client's first message has no type byte
    std::optional<Rule> met; // the statement is with the server, its answer held back
    char chunk[65536];
    for (bool open = true; open && !stopping_;) {
        pollfd fds[3] = {{client, POLLIN, 0}, {server, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (::poll(fds, 3, -1) < 0 || (fds[2].revents & POLLIN) != 0)
            break;
        // A hang-up or an error counts as readable too: recv then reports it and the loop ends.
        if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
            const ssize_t got = ::recv(client, chunk, sizeof chunk, 0);
            if (got <= 0)
                break;
            fromClient.append(chunk, static_cast<std::size_t>(got));
            // One chunk may hold several messages or only part of one; an incomplete rest waits in
            // fromClient for the next chunk.
            while (const std::size_t size = FirstMessage(fromClient, !startup)) {
                const std::string message = fromClient.substr(0, size);
                fromClient.erase(0, size);
                const bool typed = !startup;
                startup = false;
                // Once the rule is met, later messages pass unmatched: after a Parse the server
                // still needs the messages that execute the statement. When the break comes before
                // the server has it, this message is dropped here.
                if (typed && !met)
                    if ((met = Meets(message)) && met->when == Break::BeforeTheServerHasIt) {
                        open = false;
                        break;
                    }
                if (!SendAll(server, message.data(), message.size())) {
                    open = false;
                    break;
                }
            }
        }
        if (open && (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
            const ssize_t got = ::recv(server, chunk, sizeof chunk, 0);
            if (got <= 0)
                break;
            // No statement is held back, so the server's bytes go on as they came, without being
            // cut into messages.
            if (!met) {
                if (!SendAll(client, chunk, static_cast<std::size_t>(got)))
                    break;
                continue;
            }
            // Read on until the server has answered the statement, then break the connection.
            fromServer.append(chunk, static_cast<std::size_t>(got));
            // Counted from the front again with each chunk, as fromServer is never trimmed. For a
            // simple COMMIT, CommandComplete takes 12 bytes and ReadyForQuery 6: answered goes to
            // 12, then the Z found there clears open and answered ends at 18.
            std::size_t answered = 0;
            for (std::size_t size = 0;
                 open && (size = FirstMessage(fromServer.substr(answered), true)) != 0;
                 answered += size)
                open = fromServer[answered] != 'Z'; // ready for the next query: it is done
            if (open)
                continue;
            // Runs on this relay's thread with the mutex free, so it may call Arm itself.
            if (met->meanwhile)
                met->meanwhile();
            if (met->when == Break::WithTheAnswer) {
                // Told before the answer goes: the desk's caller may ask at once.
                Broken();
                AnswerAndEnd(client, fromServer.substr(0, answered));
            }
        }
    }
    // Told before the sockets close, so a client that sees its connection end finds Broke() true.
    if (met)
        Broken();
    ::close(client);
    ::close(server);
}

} // namespace testsupport
