// A primary and its synchronous standby, desks at work on the pair's URL: the primary lost at a
// random moment in the middle of their confirms, the standby promoted. Every confirm a desk was
// told is stored is on the new primary, none is stored twice, every desk goes on storing on the
// new primary, and a desk started while the old primary is down finds the new one.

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

const QString CodeTaken = QStringLiteral("!! دانشجويي با اين کد قبلا ثبت شده است");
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

enum class Loss { Immediate, Postmaster, Frozen };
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

    // A frozen primary answers nothing: each desk waits out its deadline, the shortest a desk's
    // setting allows, before it turns to the other server.
    if (GetParam().loss == Loss::Frozen)
        qputenv("UNITSEL_DESK_TIMEOUT", "3");
    else
        qunsetenv("UNITSEL_DESK_TIMEOUT");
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
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    pair_.Promote();
    const qint64 promoted = QDateTime::currentMSecsSinceEpoch();
    // A desk started now, the old primary still down (or frozen), finds the new one.
    auto late =
        std::make_unique<Desk>(url_, QStringList{QStringLiteral("registrations"),
                                                 QStringLiteral("90000"), QStringLiteral("3")});

    std::vector<DeskLog> logs;
    for (std::size_t d = 0; d < desks.size(); ++d)
        logs.push_back(Read(registering[d], desks[d]->Finish()));
    ASSERT_TRUE(late->WaitReady());
    late->Go();
    const DeskLog lateLog = Read(true, late->Finish());
    EXPECT_EQ(lateLog.stored.size(), 3u);

    std::printf("loss at +0 ms, promoted at +%lld ms\n", promoted - lost);
    // What the new primary holds: the rows of each student code, in one read of each table.
    std::map<int, qint64> students, selections;
    for (const auto& row :
         database_->Query(QStringLiteral("SELECT code, count(*) FROM stdata GROUP BY code")))
        students[static_cast<int>(row[0].Integer())] = row[1].Integer();
    for (const auto& row :
         database_->Query(QStringLiteral("SELECT stcode, count(*) FROM vahed GROUP BY stcode")))
        selections[static_cast<int>(row[0].Integer())] = row[1].Integer();
    for (std::size_t d = 0; d < logs.size(); ++d) {
        const DeskLog& log = logs[d];
        const int count = log.registering ? Registrations : Selections;
        // A registration whose answer was lost with the primary, and whose row is on the new one,
        // is refused as taken when confirmed again: the operator is told the code is there, which
        // it is, once. Any other message would be a fault.
        std::set<int> toldTaken;
        for (const QString& line : log.other.filter(QStringLiteral(" box "))) {
            const int code = line.section(u' ', 0, 0).toInt();
            EXPECT_TRUE(
                log.registering && line.endsWith(CodeTaken) &&
                !log.other.filter(QStringLiteral("%1 ").arg(code)).filter(u" error ").isEmpty())
                << "desk " << d << ": " << line.toStdString();
            EXPECT_EQ(students[code], 1) << line.toStdString();
            toldTaken.insert(code);
        }
        // Every other confirm ended stored: an error box is pressed again until it stores.
        EXPECT_EQ(static_cast<int>(log.stored.size() + toldTaken.size()), count)
            << "desk " << d << ":\n"
            << log.other.join(u'\n').toStdString();
        int before = 0, missing = 0;
        qint64 firstAfter = -1;
        for (const auto& [code, at] : log.stored) {
            if (at < lost)
                ++before;
            else if (firstAfter < 0 || at < firstAfter)
                firstAfter = at;
            // Stored once: one student row of a registered code, six rows of a selection.
            const qint64 rows = log.registering ? students[code] : selections[code];
            missing += rows == 0 ? 1 : 0;
            EXPECT_EQ(rows, log.registering ? 1 : Courses) << "desk " << d << " code " << code;
        }
        std::printf("desk %zu (%s): %d confirms stored before the loss, %d of them missing, %zu "
                    "boxes (%zu told taken), first store after the loss at +%lld ms\n",
                    d, log.registering ? "registering" : "selecting", before, missing,
                    static_cast<std::size_t>(log.other.size()), toldTaken.size(),
                    firstAfter < 0 ? -1LL : firstAfter - lost);
        EXPECT_GE(firstAfter, lost) << "desk " << d << " stored nothing after the loss";
        // The times are printed above; the bound only tells a desk that follows the new primary
        // from one that does not, with room for a loaded machine. A frozen primary costs a desk
        // its deadline once (3 s), in the confirm it froze; the connection after it starts at the
        // other server.
        constexpr qint64 kFollowsWithin = 20000;
        if (GetParam().loss == Loss::Frozen)
            EXPECT_LT(firstAfter - lost, kFollowsWithin) << "desk " << d;
        else
            EXPECT_LT(firstAfter - promoted, kFollowsWithin) << "desk " << d;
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
