// Desks at work on the same tables at once, each a process of its own, on the table files of one
// folder and on a database server: the same new code confirmed at two desks at the same moment is
// stored once, and a unit selection's confirm killed part way leaves all of its rows or none.

#include "Desk.h"
#include "reports/PdfProbe.h"
#include "support/StorageTest.h"
#include "support/TempFolder.h"
#include "support/TestStorage.h"

#include <QElapsedTimer>
#include <chrono>
#include <cstdio>
#include <gtest/gtest.h>
#include <random>
#include <thread>

namespace {

using db::Value;
using deskstest::Desk;
using testsupport::StorageKind;

const QString CodeTaken = QStringLiteral("!! دانشجويي با اين کد قبلا ثبت شده است");

// Every test here runs once on table files and once on the server. The test's own reads and writes
// go through storage_, while the desks are separate processes that find the same tables through
// Place().
class Desks : public testsupport::StorageTest {
protected:
    // What a desk process is given to find the tables: the folder for files, the connection URL
    // for the server.
    QString Place() const {
        return GetParam() == StorageKind::Files ? folder_.Path() : storage_->ProgramUrl();
    }
    // Students 1..count, so that a duplicate scan takes a while, as in a real office.
    void FillStudents(int count) const {
        // Both statements give the same rows, with i as code and as nidnumber. In the recursive
        // one the condition i < count ends the series: for a count of 3, the step from 2 adds 3
        // and the step from 3 adds nothing. The server's table has further columns of its own,
        // such as row_order, so its insert names the columns it fills.
        storage_->Exec(
            QStringLiteral("stdata"),
            GetParam() == StorageKind::Files
                ? QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                 "WHERE i < %1) INSERT INTO stdata SELECT i, 'f', 'l', 1400, i "
                                 "FROM n")
                      .arg(count)
                : QStringLiteral("INSERT INTO stdata (code, fname, lname, entered, nidnumber) "
                                 "SELECT i, 'f', 'l', 1400, i FROM generate_series(1, %1) i")
                      .arg(count));
    }
    // Both arguments go into the SQL text as they stand, so where has to be a complete condition,
    // such as stcode = 77.
    qint64 Count(const QString& table, const QString& where) const {
        const auto rows = storage_->Query(
            table, QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(table, where));
        return rows.value(0).value(0).Integer();
    }
};

TEST_P(Desks, TheSameNewCodeConfirmedAtTwoDesksAtOnceIsStoredOnceAndTheOtherDeskIsTold) {
    FillStudents(20000);
    // Whether the two confirms really overlap is up to the scheduler, so the race is run several
    // times. Each round needs a fresh code, 900000 to 900005, all above the 20000 filled in,
    // because the previous round's code is already taken.
    constexpr int Rounds = 6;
    for (int round = 0; round < Rounds; ++round) {
        const QString code = QString::number(900000 + round);
        SCOPED_TRACE(code.toStdString());
        Desk first(Place(), {QStringLiteral("register"), code});
        Desk second(Place(), {QStringLiteral("register"), code});
        // Both desks must be ready before either gets the word; otherwise the time one process
        // takes to start would keep the confirms apart.
        ASSERT_TRUE(first.WaitReady());
        ASSERT_TRUE(second.WaitReady());
        first.Go();
        second.Go();
        const QStringList saw[] = {first.Finish(), second.Finish()};
        // Each contains adds 0 or 1: a sum of 2 means both desks believe they stored the code, 0
        // that neither did.
        const int stored = saw[0].contains(u"stored") + saw[1].contains(u"stored");
        EXPECT_EQ(stored, 1) << saw[0].join(u'/').toStdString() << " - "
                             << saw[1].join(u'/').toStdString();
        // The desk that came second saw the other's row in its duplicate scan.
        for (const QStringList& lines : saw) {
            // The losing desk must show this one box and nothing else, so an error about a lock or
            // a lost connection fails the test too.
            if (!lines.contains(u"stored")) {
                EXPECT_EQ(lines, QStringList{QStringLiteral("box ") + CodeTaken});
            }
        }
        // Counted in the table as well, since a desk's own word does not prove what was stored.
        EXPECT_EQ(Count(QStringLiteral("stdata"), QStringLiteral("code = %1").arg(code)), 1);
    }
}

TEST_P(Desks, AUnitSelectionKilledPartWayLeavesAllItsRowsOrNone) {
    storage_->Insert(QStringLiteral("stdata"),
                     {{Value(77), Value(u"Sara"), Value(u"Karimi"), Value(1401), Value(5)}});
    QStringList courses;
    for (int c = 1; c <= 6; ++c) {
        storage_->Insert(QStringLiteral("bdata"),
                         {{Value(c), Value(QStringLiteral("Course %1").arg(c)), Value(3)}});
        courses << QStringLiteral("Course %1").arg(c);
    }
    // Every desk below confirms this same selection, and each confirm that gets through adds six
    // more rows for student 77.
    const QStringList arguments =
        QStringList{QStringLiteral("select"), QStringLiteral("Karimi"), QStringLiteral("Sara")} +
        courses;
    const auto stored = [&] {
        return Count(QStringLiteral("vahed"), QStringLiteral("stcode = 77"));
    };

    // How long a confirm takes here, from the word to its end.
    QElapsedTimer clock;
    {
        Desk desk(Place(), arguments);
        ASSERT_TRUE(desk.WaitReady());
        // Started only once the desk is ready, so that the process's start-up does not lengthen
        // the range the kills are drawn from.
        clock.start();
        desk.Go();
        EXPECT_EQ(desk.Finish(), QStringList{QStringLiteral("stored")});
    }
    // Nanoseconds to microseconds, with a floor of 1000: 84,000,000 ns give 84,000, while 400,000
    // ns would give 400 and are raised to 1000.
    const qint64 confirmUs = std::max<qint64>(clock.nsecsElapsed() / 1000, 1000);
    ASSERT_EQ(stored(), 6);

    // Seeded afresh on each run, so the moments of the kills differ from run to run.
    std::minstd_rand random(std::random_device{}());
    std::uniform_int_distribution<qint64> when(0, confirmUs);
    constexpr int Kills = 12;
    int whole = 0;
    for (int kill = 0; kill < Kills; ++kill) {
        // Read anew for each kill, because confirms that got through leave their rows behind: 6
        // after the timed one, 12 after the next whole one.
        const qint64 before = stored();
        Desk desk(Place(), arguments);
        ASSERT_TRUE(desk.WaitReady());
        desk.Go();
        // A short wait may kill the desk before it has written anything, a long one after it has
        // finished; both are valid outcomes.
        std::this_thread::sleep_for(std::chrono::microseconds(when(random)));
        desk.Kill();
        const qint64 added = stored() - before;
        // With 12 rows before, only 12 or 18 may be there now; 15 would mean that half a selection
        // was kept.
        EXPECT_TRUE(added == 0 || added == 6) << added << " rows of a six-course confirm";
        whole += added == 6;
    }
    // The split is printed and not checked, since chance decides it; a run with all or none whole
    // tells that the kills missed the middle of the confirm.
    std::printf("%s: %d kills within a confirm of %lld us, %d left all six rows, %d none\n",
                testsupport::StorageName(GetParam()).c_str(), Kills,
                static_cast<long long>(confirmUs), whole, Kills - whole);
}

TEST_P(Desks, TwoReportsMadeAtOnceEachShowTheirOwnStudentOnly) {
    FillStudents(20000);
    // Codes above the 20000 filled in, whose names are just f and l, so neither surname can come
    // from a filler row.
    storage_->Insert(QStringLiteral("stdata"),
                     {{Value(30501), Value(u"Sara"), Value(u"Karimi"), Value(1401), Value(5)},
                      {Value(30502), Value(u"Omid"), Value(u"Rahimi"), Value(1402), Value(6)}});
    for (int c = 1; c <= 6; ++c)
        storage_->Insert(QStringLiteral("bdata"),
                         {{Value(c), Value(QStringLiteral("Course%1").arg(c)), Value(3)}});
    // c % 2 deals the courses out in turn: course 1 goes to 30502 (Rahimi), course 2 to 30501
    // (Karimi), and so on, three each. Course2 therefore marks Karimi's report and Course1
    // Rahimi's.
    for (int c = 1; c <= 6; ++c)
        storage_->Insert(QStringLiteral("vahed"), {{Value(30500 + 1 + c % 2), Value(c)}});
    constexpr int Rounds = 4;
    for (int round = 0; round < Rounds; ++round) {
        SCOPED_TRACE(round);
        // A file for each desk and round, so that a report left from an earlier round cannot pass
        // for this one.
        const QString first = folder_.File(QStringLiteral("first%1.pdf").arg(round));
        const QString second = folder_.File(QStringLiteral("second%1.pdf").arg(round));
        Desk karimi(Place(), {QStringLiteral("report"), QStringLiteral("Karimi"),
                              QStringLiteral("Sara"), first});
        Desk rahimi(Place(), {QStringLiteral("report"), QStringLiteral("Rahimi"),
                              QStringLiteral("Omid"), second});
        ASSERT_TRUE(karimi.WaitReady());
        ASSERT_TRUE(rahimi.WaitReady());
        karimi.Go();
        rahimi.Go();
        // A report desk also ends with the word stored; a box shown on the way would add a line
        // and fail this.
        EXPECT_EQ(karimi.Finish(), QStringList{QStringLiteral("stored")});
        EXPECT_EQ(rahimi.Finish(), QStringList{QStringLiteral("stored")});
        const QString a = reportstest::PdfProbe::Text(first);
        const QString b = reportstest::PdfProbe::Text(second);
        EXPECT_TRUE(a.contains(u"Karimi") && !a.contains(u"Rahimi")) << a.toStdString();
        EXPECT_TRUE(b.contains(u"Rahimi") && !b.contains(u"Karimi")) << b.toStdString();
        // Each student's three courses, and none of the other's.
        EXPECT_TRUE(a.contains(u"Course2") && !a.contains(u"Course1")) << a.toStdString();
        EXPECT_TRUE(b.contains(u"Course1") && !b.contains(u"Course2")) << b.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Storages, Desks, testing::Values(StorageKind::Files, StorageKind::Server),
                         [](const auto& param) { return testsupport::StorageName(param.param); });

} // namespace
