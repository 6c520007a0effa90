// A primary and its synchronous standby, desks at work on the pair's URL: the primary lost at a
// random moment in the middle of their confirms, the standby promoted. Every confirm a desk was
// told is stored is on the new primary, none is stored twice, every desk goes on storing on the
// new primary, and a desk started while the old primary is down finds the new one.

#include "FailoverOffice.h"

#include <QDateTime>
#include <chrono>
#include <cstdio>
#include <gtest/gtest.h>
#include <random>
#include <thread>

namespace {

using deskstest::Desk;
using deskstest::FailoverOffice;
using testsupport::ServerPair;

enum class Loss { Immediate, Postmaster, Frozen };
struct Round {
    Loss loss;
    int number;
};

class Failover : public testing::TestWithParam<Round> {
protected:
    ServerPair pair_;
};

// Returns once the desks have registered `registrations` students or stored `selections`
// selections, whichever comes first, so that the loss comes while every desk still has confirms to
// make (the selecting desks may run ahead of the registering ones, or behind); a minute at most.
void WaitForWork(const FailoverOffice& office, qint64 registrations, qint64 selections) {
    const auto bound = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    const QString done =
        QStringLiteral("SELECT (SELECT count(*) FROM stdata) - %1, (SELECT count(DISTINCT stcode) "
                       "FROM vahed)")
            .arg(2 * office.Confirms().selections);
    for (;;) {
        const auto row = office.Database().Query(done)[0];
        if (row[0].Integer() >= registrations || row[1].Integer() >= selections ||
            std::chrono::steady_clock::now() >= bound)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

TEST_P(Failover, EveryAcknowledgedConfirmIsOnTheNewPrimaryOnceAndEveryDeskGoesOn) {
    std::random_device seed;
    const unsigned s = seed();
    std::mt19937 random(s);
    std::printf("seed %u\n", s);

    // A frozen primary answers nothing: each desk waits out its deadline, the shortest a desk's
    // setting allows, before it turns to the other server.
    if (GetParam().loss == Loss::Frozen)
        qputenv("UNITSEL_DESK_TIMEOUT", "3");
    else
        qunsetenv("UNITSEL_DESK_TIMEOUT");
    const FailoverOffice::Work work;
    FailoverOffice office(pair_.Url(), work);
    ASSERT_TRUE(office.Start());

    // The loss at a random moment among the confirms: once the desks have registered a random
    // number of students or stored a random number of selections, well before either kind of desk
    // is done. The office promotes the standby once the primary is really gone, as a person (or a
    // watchdog) would.
    WaitForWork(office, std::uniform_int_distribution<int>(5, work.registrations)(random),
                std::uniform_int_distribution<int>(2, work.selections / 2)(random));
    switch (GetParam().loss) {
    case Loss::Immediate:
        pair_.Kill();
        break;
    case Loss::Postmaster:
        pair_.KillPostmaster();
        break;
    case Loss::Frozen:
        pair_.Pause();
        break;
    }
    const qint64 lost = QDateTime::currentMSecsSinceEpoch();
    pair_.WaitLost();
    pair_.Promote();
    const qint64 promoted = QDateTime::currentMSecsSinceEpoch();
    // A desk started now, the old primary still down (or frozen), finds the new one.
    auto late = std::make_unique<Desk>(
        office.DeskUrl(),
        QStringList{QStringLiteral("registrations"), QStringLiteral("90000"), QStringLiteral("3")});

    const auto logs = office.Finish(std::chrono::minutes(1));
    ASSERT_TRUE(late->WaitReady());
    late->Go();
    EXPECT_EQ(late->Finish().filter(QStringLiteral(" stored")).size(), 3);

    std::printf("loss at +0 ms, promoted at +%lld ms\n", promoted - lost);
    const auto figures = office.Check(logs, lost);
    for (std::size_t d = 0; d < figures.size(); ++d) {
        EXPECT_EQ(figures[d].missing, 0) << "desk " << d;
        EXPECT_EQ(figures[d].told, 0) << "desk " << d;
        EXPECT_GE(figures[d].firstAfter, 0) << "desk " << d << " stored nothing after the loss";
        // The times are printed above; the bound only tells a desk that follows the new primary
        // from one that does not, with room for a loaded machine. A frozen primary costs a desk
        // its deadline once (3 s), in the confirm it froze; the connection after it starts at the
        // other server.
        constexpr qint64 kFollowsWithin = 20000;
        const qint64 from = GetParam().loss == Loss::Frozen ? 0 : promoted - lost;
        EXPECT_LT(figures[d].firstAfter - from, kFollowsWithin) << "desk " << d;
    }
    // Nothing beyond what the desks confirmed: no row twice anywhere.
    EXPECT_EQ(
        office.Database().Query(QStringLiteral("SELECT count(*) FROM stdata"))[0][0].Integer(),
        2 * work.selections + 2 * work.registrations + 3);
    EXPECT_EQ(office.Database().Query(QStringLiteral("SELECT count(*) FROM vahed"))[0][0].Integer(),
              2 * work.selections * FailoverOffice::Courses);
    EXPECT_EQ(office.Doubled(), 0);
}

// Rounds of each loss, each at a random moment of its own.
std::string RoundName(const testing::TestParamInfo<Round>& round) {
    const char* names[] = {"EveryProcess", "PostmasterAlone", "Frozen"};
    return names[static_cast<int>(round.param.loss)] + std::to_string(round.param.number);
}

INSTANTIATE_TEST_SUITE_P(Losses, Failover,
                         testing::Values(Round{Loss::Immediate, 1}, Round{Loss::Immediate, 2},
                                         Round{Loss::Immediate, 3}, Round{Loss::Postmaster, 1},
                                         Round{Loss::Postmaster, 2}, Round{Loss::Frozen, 1},
                                         Round{Loss::Frozen, 2}),
                         RoundName);

} // namespace
