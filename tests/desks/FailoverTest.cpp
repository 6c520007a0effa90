// A primary and its synchronous standby, desks at work on the pair's URL: the primary stopped at
// a random moment in the middle of their confirms, the standby promoted. Every confirm a desk was
// told is stored is on the new primary, none is stored twice, every desk goes on storing on the
// new primary, and a desk started while the primary is down finds the new one.

#include "Desk.h"
#include "db/server/DeskGroups.h"
#include "support/TestServer.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <chrono>
#include <cstdio>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <thread>

namespace {

using db::Value;
using deskstest::Desk;
using testsupport::ServerPair;
using testsupport::TestDatabase;

constexpr int Courses = 6;
constexpr int Registrations = 120; // a desk's confirms in a round
constexpr int Selections = 50;
constexpr int FirstSelected = 1;

// What one desk said in a round: the codes it was told were stored, at what wall-clock time.
struct DeskLog {
    bool registering = false;
    std::map<int, qint64> stored;
    QStringList other; // error boxes and messages, each "CODE MS TEXT"
};

DeskLog Read(bool registering, const QStringList& lines) {
    DeskLog log;
    log.registering = registering;
    for (const QString& line : lines) {
        const QStringList parts = line.split(u' ');
        if (parts.value(2) == u"stored")
            log.stored[parts[0].toInt()] = parts[1].toLongLong();
        else
            log.other << line;
    }
    return log;
}

enum class Loss { Immediate, Postmaster };
struct Round {
    Loss loss;
    int number;
};

class Failover : public testing::TestWithParam<Round> {
protected:
    void SetUp() override {
        database_ = std::make_unique<TestDatabase>(pair_.Url());
        database_->CreateDefaultTables();
        QStringList courses;
        for (int c = 1; c <= Courses; ++c) {
            database_->Insert(QStringLiteral("bdata"),
                              {{Value(c), Value(QStringLiteral("Course %1").arg(c)), Value(3)}});
            courses_ << QStringLiteral("Course %1").arg(c);
        }
        // The students the selecting desks choose for, two desks' worth.
        database_->Exec(
            QStringLiteral("INSERT INTO stdata (code, fname, lname, entered, nidnumber) "
                           "SELECT i, 'First ' || i, 'Last ' || i, 1400, i FROM "
                           "generate_series(%1, %2) i")
                .arg(FirstSelected)
                .arg(FirstSelected + 2 * Selections - 1));
        url_ = database_->Url(database_->CreateMember(db::DeskGroups::Registering));
    }

    qint64 Count(const QString& sql) const { return database_->Query(sql)[0][0].Integer(); }

    ServerPair pair_;
    std::unique_ptr<TestDatabase> database_;
    QStringList courses_;
    QString url_;
};

TEST_P(Failover, EveryAcknowledgedConfirmIsOnTheNewPrimaryOnceAndEveryDeskGoesOn) {
    std::random_device seed;
    const unsigned s = seed();
    std::mt19937 random(s);
    std::printf("seed %u\n", s);

    // Two desks registering, two selecting six courses for each student.
    std::vector<std::unique_ptr<Desk>> desks;
    std::vector<bool> registering;
    for (int d = 0; d < 2; ++d) {
        desks.push_back(std::make_unique<Desk>(url_, QStringList{QStringLiteral("registrations"),
                                                                 QString::number(10000 + 1000 * d),
                                                                 QString::number(Registrations)}));
        registering.push_back(true);
        desks.push_back(std::make_unique<Desk>(
            url_, QStringList{QStringLiteral("selections"),
                              QString::number(FirstSelected + d * Selections),
                              QString::number(Selections)} +
                      courses_));
        registering.push_back(false);
    }
    for (const auto& desk : desks)
        ASSERT_TRUE(desk->WaitReady());
    for (const auto& desk : desks)
        desk->Go();

    // The loss at a random moment among the confirms; the office promotes the standby a moment
    // later, as a person (or a watchdog) would.
    std::this_thread::sleep_for(
        std::chrono::milliseconds(std::uniform_int_distribution<int>(150, 700)(random)));
    if (GetParam().loss == Loss::Immediate)
        pair_.Kill();
    else
        pair_.KillPostmaster();
    const qint64 lost = QDateTime::currentMSecsSinceEpoch();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // A desk started now, while no server takes writes, finds the new primary once there is one.
    auto late =
        std::make_unique<Desk>(url_, QStringList{QStringLiteral("registrations"),
                                                 QStringLiteral("90000"), QStringLiteral("3")});
    pair_.Promote();
    const qint64 promoted = QDateTime::currentMSecsSinceEpoch();

    std::vector<DeskLog> logs;
    for (std::size_t d = 0; d < desks.size(); ++d)
        logs.push_back(Read(registering[d], desks[d]->Finish()));
    ASSERT_TRUE(late->WaitReady());
    late->Go();
    const DeskLog lateLog = Read(true, late->Finish());
    EXPECT_EQ(lateLog.stored.size(), 3u);

    std::printf("loss at +0 ms, promoted at +%lld ms\n", promoted - lost);
    for (std::size_t d = 0; d < logs.size(); ++d) {
        const DeskLog& log = logs[d];
        const int count = log.registering ? Registrations : Selections;
        // Every confirm ended stored: an error box is pressed again until it stores.
        EXPECT_EQ(static_cast<int>(log.stored.size()), count)
            << "desk " << d << ":\n"
            << log.other.join(u'\n').toStdString();
        // A message instead of a store would be the desk's own row found there already.
        EXPECT_TRUE(log.other.filter(QStringLiteral(" box ")).isEmpty())
            << "desk " << d << ": " << log.other.join(u'\n').toStdString();
        int before = 0;
        qint64 firstAfter = -1;
        for (const auto& [code, at] : log.stored) {
            if (at < lost)
                ++before;
            else if (firstAfter < 0 || at < firstAfter)
                firstAfter = at;
            // Stored once: one student row of a registered code, six rows of a selection.
            const qint64 rows =
                log.registering
                    ? Count(QStringLiteral("SELECT count(*) FROM stdata WHERE code = %1").arg(code))
                    : Count(
                          QStringLiteral("SELECT count(*) FROM vahed WHERE stcode = %1").arg(code));
            EXPECT_EQ(rows, log.registering ? 1 : Courses) << "desk " << d << " code " << code;
        }
        std::printf("desk %zu (%s): %d confirms stored before the loss, %zu error boxes, first "
                    "store after the loss at +%lld ms\n",
                    d, log.registering ? "registering" : "selecting", before,
                    static_cast<std::size_t>(log.other.size()),
                    firstAfter < 0 ? -1LL : firstAfter - lost);
        EXPECT_GE(firstAfter, lost) << "desk " << d << " stored nothing after the loss";
        EXPECT_LT(firstAfter - promoted, 5000) << "desk " << d;
    }
    // Nothing beyond what the desks confirmed: no row twice anywhere.
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM stdata")),
              2 * Selections + 2 * Registrations + 3);
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM vahed")), 2 * Selections * Courses);
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM (SELECT stcode, bcode FROM vahed GROUP BY "
                                   "stcode, bcode HAVING count(*) > 1) twice")),
              0);
}

// Rounds of each loss, each at a random moment of its own.
std::string RoundName(const testing::TestParamInfo<Round>& round) {
    return (round.param.loss == Loss::Immediate ? "EveryProcess" : "PostmasterAlone") +
           std::to_string(round.param.number);
}

INSTANTIATE_TEST_SUITE_P(Losses, Failover,
                         testing::Values(Round{Loss::Immediate, 1}, Round{Loss::Immediate, 2},
                                         Round{Loss::Immediate, 3}, Round{Loss::Postmaster, 1},
                                         Round{Loss::Postmaster, 2}),
                         RoundName);

} // namespace
