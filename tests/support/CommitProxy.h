#pragma once

#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

// A proxy of the tests' own between a desk and a PostgreSQL server: it listens on loopback TCP and
// passes each connection on to the server's Unix socket, untouched, until a client sends COMMIT.
// That first COMMIT breaks the connection, at one of three moments: before the server has it (the
// write is not stored), once the server has answered it (the write is stored, the answer never
// reaching the desk), or with the answer (the desk has it and finds the connection ended at its
// next look, as after a server's restart between two statements). Afterwards it may refuse every
// new connection until told to let them through, as a server that stays out of reach for a while.
class CommitProxy {
public:
    enum class Break { BeforeTheServerHasIt, AfterTheServerAnswered, WithTheAnswer };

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
    // Breaks again, at the client's next statement `sql` (BEGIN, ROLLBACK...); once the server has
    // answered it and before the break, `meanwhile` runs (a change on the server that the client
    // meets on its next connection).
    void Arm(Break when, std::string sql, std::function<void()> meanwhile = {});

private:
    struct Rule {
        Break when;
        std::string sql;
        std::function<void()> meanwhile;
    };

    void Accept();
    void Relay(int client);
    // The rule the client's message meets, disarming it; none where the message is not its.
    std::optional<Rule> Meets(const std::string& message);
    // Passes the server's answer on to the client, ending the connection in the same segment.
    static void AnswerAndEnd(int client, const std::string& answer);
    // The rule was met and its connection broken: told to the test, refusing from now if asked.
    void Broken();

    std::string socketPath_;
    Rule rule_;
    bool refuseAfterwards_;
    int listener_ = -1;
    int port_ = 0;
    int wake_[2] = {-1, -1};
    std::atomic<bool> armed_{true}, broke_{false}, refusing_{false}, stopping_{false};
    std::mutex mutex_; // the relays and the rule
    std::vector<std::thread> relays_;
    std::thread acceptor_;
};

} // namespace testsupport
