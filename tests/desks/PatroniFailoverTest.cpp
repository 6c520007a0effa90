// Automatic failover by Debian's Patroni with etcd: two PostgreSQL nodes in synchronous mode,
// desks at work on both nodes' URL, the leader lost at a random moment among their confirms, and
// no person promoting anything. Every confirm a desk was told is stored is on the live primary
// once; where the manager lets a node take over without them (Patroni 3.0's etcd3 store when a
// frozen leader resumes), every desk whose rows are missing is told so and stores nothing there.

#include "FailoverOffice.h"
#include "support/PatroniCluster.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <thread>

namespace {

using deskstest::FailoverOffice;
using testsupport::PatroniCluster;
using Store = PatroniCluster::Store;

enum class Loss { Machine, FrozenAndResumed, Postmaster };
// The agents' timing: the cluster script's short one, or Patroni's own defaults (ttl 30,
// loop_wait 10, retry_timeout 10) with the leader frozen while its agent sleeps between two
// loops, as it does nearly all the time: its next loop then reads the store, waits on the frozen
// PostgreSQL, and once resumed goes on with what it read, that it holds the leader key.
enum class Timing { Short, Patronis };
struct Round {
    Store store;
    Loss loss;
    Timing timing = Timing::Short;
};

// The wall-clock time of the desk's first box saying the server lacks its rows, or -1.
qint64 FirstToldLacking(const deskstest::DeskLog& log) {
    for (const QString& line : log.other)
        if (line.contains(u"lacks rows that this desk stored"))
            return line.section(u' ', 1, 1).toLongLong();
    return -1;
}

// The student rows on the node that takes writes; -1 while none does (in the middle of a
// failover).
qint64 Students(const FailoverOffice& office) {
    try {
        return office.Database()
            .Query(QStringLiteral("SELECT count(*) FROM stdata"))[0][0]
            .Integer();
    } catch (const std::exception&) {
        return -1;
    }
}

// Returns once the live primary holds at least `rows` student rows; two minutes at the most.
void WaitForStudents(const FailoverOffice& office, qint64 rows) {
    const auto bound = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (Students(office) < rows && std::chrono::steady_clock::now() < bound)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// The wall-clock times of a loss of the leader: when it was lost, and for a freeze, how long
// after it the other node took writes (then it is resumed).
struct LossTimes {
    qint64 lost = 0;
    qint64 tookOver = -1;
};

LossTimes LoseLeader(const PatroniCluster& cluster, Round round, const FailoverOffice& office) {
    const QString leader = cluster.Primary();
    const QString other = leader == u"node1" ? QStringLiteral("node2") : QStringLiteral("node1");
    LossTimes times;
    switch (round.loss) {
    case Loss::Machine:
        cluster.KillMachine(leader);
        times.lost = QDateTime::currentMSecsSinceEpoch();
        break;
    case Loss::Postmaster:
        cluster.KillPostmaster(leader);
        times.lost = QDateTime::currentMSecsSinceEpoch();
        break;
    case Loss::FrozenAndResumed:
        cluster.Freeze(leader, round.timing == Timing::Patronis);
        times.lost = QDateTime::currentMSecsSinceEpoch();
        // Resumed once the other node took over and the desks stored on it: the old leader's
        // agent then finds its key taken, or on the etcd3 store may write it back over it.
        EXPECT_TRUE(cluster.WaitPrimary(other, std::chrono::minutes(2)));
        times.tookOver = QDateTime::currentMSecsSinceEpoch() - times.lost;
        WaitForStudents(office, std::max<qint64>(0, Students(office)) + 50);
        cluster.Thaw(leader);
        break;
    }
    return times;
}

class PatroniFailover : public testing::TestWithParam<Round> {};

TEST_P(PatroniFailover, NoAcknowledgedConfirmIsLostUnseen) {
    if (!PatroniCluster::Installed())
        GTEST_SKIP() << "Debian's patroni and etcd-server are not installed (scripts/setup test)";
    const Round round = GetParam();
    QElapsedTimer took;
    took.start();
    std::random_device seed;
    const unsigned s = seed();
    std::mt19937 random(s);
    std::printf("seed %u\n", s);
    // A frozen leader answers nothing: the desks wait out the shortest deadline a setting allows.
    qputenv("UNITSEL_DESK_TIMEOUT", "3");
    for (const auto& [name, value] :
         {std::pair{"PATRONI_CLUSTER_TTL", "30"}, std::pair{"PATRONI_CLUSTER_LOOP_WAIT", "10"},
          std::pair{"PATRONI_CLUSTER_RETRY_TIMEOUT", "10"}}) {
        if (round.timing == Timing::Patronis)
            qputenv(name, value);
        else
            qunsetenv(name);
    }

    PatroniCluster cluster(round.store);
    // Where the etcd3 store gives the key back to the resumed leader, its commits wait for a
    // standby that can no longer follow: the desks still at work then are ended. Patroni 3.0
    // (Debian 12) renews that key with a plain put; Patroni 4 (Debian 13) only where the key still
    // names the node, as the etcd store always does, and must then lose nothing.
    const bool wedges = round.store == Store::EtcdV3 && round.loss == Loss::FrozenAndResumed &&
                        PatroniCluster::AgentMajorVersion() < 4;
    // Work enough to go on well past the failover, so that the desks meet whatever follows it.
    // Where the resumed leader may take the key back, and at Patroni's timing (the leader lost
    // later and for longer, ttl 30 s), every desk is to have confirms left for the resumed
    // leader: only a next confirm can be told.
    const FailoverOffice::Work work = round.timing == Timing::Patronis || wedges
                                          ? FailoverOffice::Work{2000, 1500}
                                          : FailoverOffice::Work{600, 200};
    std::optional<FailoverOffice> office(std::in_place, cluster.Url(), work);
    ASSERT_TRUE(office->Start());
    WaitForStudents(*office,
                    2 * work.selections + std::uniform_int_distribution<int>(5, 120)(random));
    const auto [lost, tookOver] = LoseLeader(cluster, round, *office);
    const auto logs = office->Finish(std::chrono::seconds(wedges ? 40 : 120), wedges);
    const auto figures = office->Check(logs, lost);
    const qint64 doubled = office->Doubled();
    const QString primary = cluster.Primary();
    // The cluster is stopped before the office's database would be dropped on it: a wedged
    // primary would wait for its standby there too.
    cluster.Stop();
    office.reset();

    int acknowledged = 0, missing = 0, told = 0;
    qint64 first = -1;
    for (std::size_t d = 0; d < figures.size(); ++d) {
        const auto& f = figures[d];
        acknowledged += f.acknowledged;
        missing += f.missing;
        told += f.told;
        if (f.firstAfter >= 0 && (first < 0 || f.firstAfter < first))
            first = f.firstAfter;
        // Lost rows are never lost unseen: the desk that stored them was told, and stopped.
        EXPECT_TRUE(f.missing == 0 || f.told > 0) << "desk " << d;
        // And stored nothing once told: the box came at its first confirm on that server.
        if (const qint64 toldAt = FirstToldLacking(logs[d]); toldAt >= 0) {
            for (const auto& [code, at] : logs[d].stored)
                EXPECT_LT(at, toldAt) << "desk " << d << " stored " << code << " after the box";
        }
        if (!wedges) {
            EXPECT_EQ(f.missing, 0) << "desk " << d;
            EXPECT_EQ(f.told, 0) << "desk " << d;
        }
    }
    EXPECT_EQ(doubled, 0);
    std::printf(
        "round %s %s: primary after it %s; %d confirms acknowledged, %d lost, %lld "
        "doubled, %d desks' boxes said the server lacks their rows; first stored confirm "
        "after the loss at +%lld ms (the other node took writes at +%lld ms); the round took "
        "%.1f s\n",
        round.store == Store::EtcdV2 ? "etcd (v2)" : "etcd3",
        round.loss == Loss::Machine      ? "machine lost"
        : round.loss == Loss::Postmaster ? "postmaster killed"
                                         : "frozen and resumed",
        primary.toUtf8().constData(), acknowledged, missing, static_cast<long long>(doubled), told,
        static_cast<long long>(first), static_cast<long long>(tookOver), took.elapsed() / 1000.0);
}

std::string RoundName(const testing::TestParamInfo<Round>& round) {
    const char* losses[] = {"MachineLost", "FrozenAndResumed", "PostmasterKilled"};
    return std::string(round.param.store == Store::EtcdV2 ? "EtcdV2" : "Etcd3") +
           losses[static_cast<int>(round.param.loss)] +
           (round.param.timing == Timing::Patronis ? "PatronisTiming" : "");
}

INSTANTIATE_TEST_SUITE_P(Rounds, PatroniFailover,
                         testing::Values(Round{Store::EtcdV2, Loss::Machine},
                                         Round{Store::EtcdV2, Loss::FrozenAndResumed},
                                         Round{Store::EtcdV2, Loss::Postmaster},
                                         Round{Store::EtcdV3, Loss::FrozenAndResumed},
                                         Round{Store::EtcdV3, Loss::FrozenAndResumed,
                                               Timing::Patronis}),
                         RoundName);

} // namespace
