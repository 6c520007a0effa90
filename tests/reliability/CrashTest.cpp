// Kills a program that appends rows, at random moments, and checks after every kill that the table
// file is sound and holds exactly what it should: every row whose post returned, whole; no half
// row; nothing that was never posted.

#include "ChildProcess.h"
#include "CrashRow.h"
#include "core/Exception.h"
#include "data/Scan.h"
#include "db/TTable.h"
#include "support/TableFixture.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QSet>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <random>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using db::Value;
using testsupport::TableFixture;

// Every run makes all of them, however loaded the machine: the count, not the clock, ends it
// (about 10 s on an idle machine; the test's timeout is the bound for a driver that hangs).
constexpr int Kills = 300;

// When the kill falls: a while after the start (often before the table is even open), just as a
// post begins, a little into a post, or just after one has returned.
enum class Moment { AfterStart, AtPost, IntoPost, AfterPost };

struct Tally {
    int kills = 0;
    int killsInPost = 0; // kills that fell between "about to post" and "posted"
    int doubtfulStored = 0;
    int doubtfulAbsent = 0;
    int rowsLost = 0;
    int halfRows = 0;
    int unaskedRows = 0;
};

std::uint32_t Seed() {
    if (const char* s = std::getenv("UNITSEL_CRASH_SEED"))
        return static_cast<std::uint32_t>(std::strtoul(s, nullptr, 10));
    return std::random_device{}();
}

class CrashTest : public testing::Test {
protected:
    void SetUp() override { TableFixture::CreateDefaultTables(); }

    // Every row, as the program's own scan reads it.
    QList<QList<Value>> ScanRows() {
        QList<QList<Value>> rows;
        db::TTable table(QStringLiteral("Table1"), QStringLiteral("stdata.db"));
        data::Scan(table, [&] {
            rows << QList<Value>{table.FieldValue(u"code"), table.FieldValue(u"fname"),
                                 table.FieldValue(u"lname"), table.FieldValue(u"entered"),
                                 table.FieldValue(u"nidnumber")};
        });
        return rows;
    }

    // Checks the file after a kill, against what the killed program had said.
    void Verify(Tally& tally) {
        QList<QList<Value>> rows;
        try {
            rows = ScanRows();
        } catch (const core::Exception& e) {
            FAIL() << "the scan failed after kill " << tally.kills << ": "
                   << e.Message().toStdString();
        }
        const auto integrity = TableFixture::Query(QStringLiteral("stdata.db"),
                                                   QStringLiteral("PRAGMA integrity_check"));
        ASSERT_EQ(integrity, (QList<QList<Value>>{{Value(u"ok")}})) << "after kill " << tally.kills;
        // The scan shows the file as any other reader of it sees it.
        ASSERT_EQ(rows,
                  TableFixture::Query(QStringLiteral("stdata.db"),
                                      QStringLiteral("SELECT code, fname, lname, entered, "
                                                     "nidnumber FROM stdata ORDER BY rowid")));

        QSet<std::int32_t> present;
        std::int64_t previous = -1;
        for (const auto& row : rows) {
            if (!CrashRow::IsWhole(row)) {
                ++tally.halfRows;
                ADD_FAILURE() << "half or mixed row after kill " << tally.kills << ": "
                              << testing::PrintToString(row);
                continue;
            }
            const auto code = static_cast<std::int32_t>(row[0].Integer());
            EXPECT_GT(code, previous) << "rows out of order or repeated after kill " << tally.kills;
            previous = code;
            present.insert(code);
            if (!confirmed_.contains(code) && !doubtful_.contains(code)) {
                ++tally.unaskedRows;
                ADD_FAILURE() << "row " << code << " was never posted";
            }
        }
        for (const std::int32_t code : std::as_const(confirmed_))
            if (!present.contains(code)) {
                ++tally.rowsLost;
                ADD_FAILURE() << "row " << code << " was posted but is lost after kill "
                              << tally.kills;
            }
        for (const std::int32_t code : std::as_const(newlyDoubtful_))
            ++(present.contains(code) ? tally.doubtfulStored : tally.doubtfulAbsent);
        newlyDoubtful_.clear();
    }

    // Reads what a killed program wrote: rows announced and rows whose post returned.
    void Take(const QStringList& lines, std::int32_t& next) {
        std::int32_t announced = -1;
        for (const QString& line : lines) {
            if (line.startsWith(u"about to post ")) {
                announced = line.mid(14).toInt();
            } else if (line.startsWith(u"posted ")) {
                const std::int32_t code = line.mid(7).toInt();
                ASSERT_EQ(code, announced) << "posted a row that was not announced";
                confirmed_.insert(code);
                announced = -1;
            } else {
                FAIL() << "the driver said: " << line.toStdString();
            }
            next = std::max(next, line.section(u' ', -1).toInt() + 1);
        }
        if (announced >= 0) {
            doubtful_.insert(announced);
            newlyDoubtful_.insert(announced);
        }
    }

    testsupport::TempFolder folder_;
    QSet<std::int32_t> confirmed_;
    QSet<std::int32_t> doubtful_; // announced, killed before the post was seen to return
    QSet<std::int32_t> newlyDoubtful_;
};

TEST_F(CrashTest, EveryPostedRowSurvivesAKillWholeAndNoHalfRowIsEverStored) {
    const std::uint32_t seed = Seed();
    std::mt19937 random(seed);
    SCOPED_TRACE("UNITSEL_CRASH_SEED=" + std::to_string(seed));
    const auto pick = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };

    Tally tally;
    std::int32_t next = 0;
    const Clock::time_point start = Clock::now();
    while (tally.kills < Kills && !HasFatalFailure()) {
        ChildProcess child(QStringLiteral(UNITSEL_CRASH_DRIVER),
                           {QDir::currentPath(), QString::number(next), QStringLiteral("1000000")});
        const auto moment = static_cast<Moment>(pick(0, 3));
        const int posts = pick(1, 10);
        QStringList seen;
        const auto readUntil = [&](QStringView prefix) {
            const Clock::time_point deadline = Clock::now() + std::chrono::seconds(20);
            for (int n = 0; n < posts;) {
                const std::optional<QString> line = child.ReadLine(deadline);
                if (!line)
                    return;
                seen << *line;
                n += line->startsWith(prefix);
            }
        };
        switch (moment) {
        case Moment::AfterStart:
            std::this_thread::sleep_for(std::chrono::microseconds(pick(0, 20000)));
            break;
        case Moment::AtPost:
            readUntil(u"about to post ");
            break;
        case Moment::IntoPost: {
            readUntil(u"about to post ");
            const Clock::time_point until = Clock::now() + std::chrono::microseconds(pick(0, 4000));
            while (Clock::now() < until) {
            }
            break;
        }
        case Moment::AfterPost:
            readUntil(u"posted ");
            break;
        }
        seen << child.Kill();
        ++tally.kills;
        Take(seen, next);
        if (!seen.isEmpty() && seen.last().startsWith(u"about to post "))
            ++tally.killsInPost;
        Verify(tally);
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();

    std::printf(
        "crash test: %d kills survived (%d inside a post) in %.1f s, seed %u; %lld rows "
        "posted, %d rows in doubt stored and %d not; rows lost %d, half rows %d, rows never "
        "posted %d\n",
        tally.kills, tally.killsInPost, seconds, seed, static_cast<long long>(confirmed_.size()),
        tally.doubtfulStored, tally.doubtfulAbsent, tally.rowsLost, tally.halfRows,
        tally.unaskedRows);
    RecordProperty("kills", tally.kills);
    RecordProperty("killsInPost", tally.killsInPost);
    RecordProperty("rowsPosted", static_cast<int>(confirmed_.size()));
    EXPECT_EQ(tally.kills, Kills);
    EXPECT_GT(tally.killsInPost, 0);
    EXPECT_EQ(tally.rowsLost, 0);
    EXPECT_EQ(tally.halfRows, 0);
    EXPECT_EQ(tally.unaskedRows, 0);
}

} // namespace
