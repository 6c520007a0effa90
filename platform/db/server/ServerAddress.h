#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>
#include <utility>
#include <vector>

namespace db {

class ConnectionStop;

// Where a connection to the server goes, as libpq's keywords and values: the URL's own settings,
// this program's where the URL sets none, and the hosts to try in order, each with its port and,
// for a host name, the addresses it was resolved to here, within the deadline. libpq would
// resolve a name itself, on the calling thread and with no bound; given the address beside the
// name, it only connects (the name still serves the password file and the server's certificate).
class ServerAddress {
public:
    struct Host {
        QByteArray name;    // a host name, an address, a socket folder, or empty (libpq's own)
        QByteArray address; // the numeric address to connect to; empty for a socket or none
        QByteArray port;    // empty: libpq's own
        bool operator==(const Host&) const = default;
    };

    // Reads a URL or a "keyword=value" string; raises when it cannot be read.
    explicit ServerAddress(const QString& url);

    // A setting of this program's, kept only where the URL has none of its own.
    void SetDefault(const char* keyword, const QByteArray& value);
    // Resolves the host names, all at once, within the deadline (a stop cuts the wait short). A
    // name that does not resolve is left out, as libpq passes by a host it cannot reach; with no
    // host left, raises the unreachable server's error with the resolver's words.
    void Resolve(std::chrono::milliseconds deadline, const ConnectionStop* stop);

    const std::vector<Host>& Hosts() const { return hosts_; }

    // The arrays for PQconnectStartParams, naming the hosts given (in that order); they point
    // into this object and into `hosts`' joined texts, kept in `storage`.
    struct Arrays {
        std::vector<const char*> keywords, values;
        std::vector<QByteArray> storage;
    };
    Arrays For(const std::vector<Host>& hosts) const;

private:
    std::vector<std::pair<QByteArray, QByteArray>> options_; // every keyword but the hosts'
    std::vector<Host> hosts_;
};

} // namespace db
