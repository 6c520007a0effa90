#pragma once

#include <QString>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace testsupport {

// A proxy of the tests' own between a desk and a PostgreSQL server: it listens on loopback TCP and
// passes each connection on to the server's Unix socket, untouched, until a client sends COMMIT.
// That first COMMIT breaks the connection, at one of two moments: before the server has it (the
// write is not stored), or once the server has answered it (the write is stored), the answer
// never reaching the desk. Afterwards it may refuse every new connection until told to let them
// through, as a server that stays out of reach for a while.
class CommitProxy {
public:
    enum class Break { BeforeTheServerHasIt, AfterTheServerAnswered };

    // serverUrl: a URL of the server over its socket (host = the socket's folder, port).
    CommitProxy(const QString& serverUrl, Break when, bool refuseAfterwards);
    ~CommitProxy();
    CommitProxy(const CommitProxy&) = delete;
    CommitProxy& operator=(const CommitProxy&) = delete;

    // A URL of the database through the proxy.
    QString Url(const QString& database) const;
    // Whether the COMMIT has been met and the connection broken.
    bool Broke() const { return broke_; }
    // Lets new connections through again.
    void Allow() { refusing_ = false; }

private:
    void Accept();
    void Relay(int client);

    std::string socketPath_;
    Break when_;
    bool refuseAfterwards_;
    int listener_ = -1;
    int port_ = 0;
    int wake_[2] = {-1, -1};
    std::atomic<bool> armed_{true}, broke_{false}, refusing_{false}, stopping_{false};
    std::mutex mutex_;
    std::vector<std::thread> relays_;
    std::thread acceptor_;
};

} // namespace testsupport
