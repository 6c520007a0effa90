#pragma once

#include <QString>
#include <chrono>

namespace testsupport {

// Two PostgreSQL nodes under Debian's Patroni agents in synchronous mode, with one etcd member as
// their store, in a folder of the system's temporary folder (tests/support/patroni-cluster);
// stopped and removed at the end.
class PatroniCluster {
public:
    // Patroni's store on etcd's v2 API, or on its v3 API.
    enum class Store { EtcdV2, EtcdV3 };

    // Whether Debian's patroni and etcd are installed.
    static bool Installed();
    // The major version of the installed agent (`patroni --version`), 0 where it says none.
    static int AgentMajorVersion();

    // Starts the cluster and returns once a leader and a synchronous standby run.
    explicit PatroniCluster(Store store);
    ~PatroniCluster();
    PatroniCluster(const PatroniCluster&) = delete;
    PatroniCluster& operator=(const PatroniCluster&) = delete;

    // The superuser's URL naming both nodes, for whichever takes writes (as a desk's URL does).
    QString Url() const;
    // The node whose PostgreSQL takes writes now ("node1", "node2"), or empty.
    QString Primary() const;
    // Returns once the node's PostgreSQL takes writes; false after the bound.
    bool WaitPrimary(const QString& node, std::chrono::milliseconds bound) const;
    // The node's agent and PostgreSQL killed, as a machine lost.
    void KillMachine(const QString& node) const;
    // Its postmaster alone killed; its agent runs on.
    void KillPostmaster(const QString& node) const;
    // Its PostgreSQL's processes stopped where they are (the agent left running), and let go;
    // `agentAsleep`: at a moment when the agent sleeps between two loops, not at any moment.
    void Freeze(const QString& node, bool agentAsleep = false) const;
    void Thaw(const QString& node) const;
    // Stops every process of the cluster now (also done at the end).
    void Stop();

private:
    QString Run(const QStringList& arguments) const;
    QString folder_;
    bool stopped_ = false;
};

} // namespace testsupport
