// The whole program on the server, in-process, driven window by window as the operator does:
// registration, unit selection and the report, each checked against what the server holds; and
// the server stopped in the middle of a confirm.

#include "ReportToFile.h"
#include "SelectionTables.h"
#include "app/Unit1.h"
#include "catalogue/Unit2.h"
#include "catalogue/Unit3.h"
#include "data/DefaultSchema.h"
#include "db/server/DeskGroups.h"
#include "report/Unit5.h"
#include "reports/PdfProbe.h"
#include "reports/TRvOutputDialog.h"
#include "selection/Unit4.h"
#include "support/CommitProxy.h"
#include "support/OperatorSteps.h"
#include "support/ProgramScenario.h"
#include "support/RecordingDialogService.h"
#include "support/TempFolder.h"
#include "support/TestServer.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <optional>
#include <thread>

namespace {

using db::Value;
using Rows = QList<QList<Value>>;
using testsupport::TestDatabase;

using testsupport::Press;
using testsupport::RegisterCourse;
using testsupport::RegisterStudent;
using testsupport::Type;

// Mariam Rezaei, student 8102, who takes the one course, 11.
void OneStudentWithOneCourse(const TestDatabase& database) {
    database.Insert(QStringLiteral("stdata"),
                    {{Value(8102), Value(u"مريم"), Value(u"رضايي"), Value(1402), Value(55)}});
    database.Insert(QStringLiteral("bdata"), {{Value(11), Value(u"رياضي 1"), Value(8)}});
    database.Insert(QStringLiteral("vahed"), {{Value(8102), Value(11)}});
}

// Her report, from the main window's command to the report window's confirm.
void ReportOfTheStudent() {
    Press(Form1->Button5);
    Type(Form5->ComboBox1, QStringLiteral("رضايي"));
    Form5->ComboBox2->SetText(QStringLiteral("مريم"));
    Press(Form5->Button2);
}

void ChooseCourses(const QString& last, const QString& first, const QStringList& courses) {
    Press(Form1->Button3);
    Type(Form4->ComboBox1, last);
    Form4->ComboBox2->SetText(first);
    for (const QString& course : courses) {
        Form4->ComboBox3->SetText(course);
        Press(Form4->SpeedButton1);
    }
}

// The four tables with one student, Sara Karimi (77), and six courses of three units; each
// selection row takes a while to store, so that a fault made during a confirm falls among them.
QStringList SlowSelectionTables(const TestDatabase& database) {
    const QStringList courses = deskstest::SelectionTables(database);
    database.Exec(QStringLiteral(
        "CREATE FUNCTION slow() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN PERFORM "
        "pg_sleep(0.15); RETURN NULL; END $$; CREATE TRIGGER slow AFTER INSERT ON vahed FOR EACH "
        "ROW EXECUTE FUNCTION slow()"));
    return courses;
}

void ResetSelection() {
    SelectedCodes.fill(0);
    SelectedCount = 0;
    DuplicateFound = 0;
}

// Returns once a confirm is storing its rows (a row's trigger asleep in its transaction), however
// long the confirm took to get there; after a minute at the most, so that a test fails, not hangs.
void WaitUntilStoring(const TestDatabase& database) {
    const auto storing = [&] {
        return database
                   .Query(QStringLiteral(
                       "SELECT count(*) FROM pg_stat_activity WHERE wait_event = 'PgSleep'"))
                   .value(0)
                   .value(0) != Value(0);
    };
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!storing() && std::chrono::steady_clock::now() < bound)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

class ServerProgram : public testing::Test {
protected:
    void SetUp() override {
        if (!testsupport::TestServer::Available())
            GTEST_SKIP() << "no PostgreSQL server for the tests (run them through ctest)";
        ResetSelection();
    }

    testsupport::TempFolder folder_; // the working folder holds no table file at all
    testsupport::RecordingDialogService boxes_;
};

// The desk straight on the server, or through PgBouncer in transaction mode, where each
// transaction may run on another of the pooler's server connections.
enum class Route { Direct, Pooler };

class WholeWork : public ServerProgram, public testing::WithParamInterface<Route> {};

TEST_P(WholeWork, RegistrationSelectionAndReportWorkOnTheServerAsOnTheFilesForADeskRole) {
    TestDatabase database;
    database.CreateDefaultTables();
    // The desk's login has its group's rights alone.
    const QString desk = database.CreateMember(db::DeskGroups::Registering);
    std::optional<testsupport::Pooler> pooler;
    if (GetParam() == Route::Pooler)
        pooler.emplace(QStringList{desk});
    const QString pdf = folder_.File(QStringLiteral("report.pdf"));
    deskstest::AnswerReportWithFile(boxes_, pdf);
    QStringList lines;
    const int exit = testsupport::RunProgramScenario(
        &boxes_,
        [&] {
            RegisterStudent(QStringLiteral("8101"), QStringLiteral("علي"), QStringLiteral("رضايي"));
            RegisterStudent(QStringLiteral("8102"), QStringLiteral("مريم"),
                            QStringLiteral("رضايي"));
            RegisterStudent(QStringLiteral("8101"), QStringLiteral("رضا"), QStringLiteral("کريمي"));
            Press(Form2->Button1); // the refused one is given up
            RegisterCourse(QStringLiteral("11"), QStringLiteral("رياضي 1"), QStringLiteral("8"));
            RegisterCourse(QStringLiteral("12"), QStringLiteral("فيزيک 1"), QStringLiteral("12"));
            RegisterCourse(QStringLiteral("13"), QStringLiteral("شيمي"), QStringLiteral("3"));

            ChooseCourses(QStringLiteral("رضايي"), QStringLiteral("مريم"),
                          {QStringLiteral("رياضي 1"), QStringLiteral("فيزيک 1"),
                           QStringLiteral("شيمي")}); // the third: over the ceiling
            lines = Form4->ListBox1->Items();
            Press(Form4->Button2);
            EXPECT_FALSE(Form4->isVisible());

            Press(Form1->Button5);
            Type(Form5->ComboBox1, QStringLiteral("رضايي"));
            Form5->ComboBox2->SetText(QStringLiteral("مريم"));
            Press(Form5->Button2);
            EXPECT_FALSE(Form5->isVisible());
        },
        pooler ? pooler->Url(database.Name(), desk) : database.Url(desk));
    EXPECT_EQ(exit, 0);

    EXPECT_EQ(boxes_.Texts(), (QStringList{QStringLiteral("!! دانشجويي با اين کد قبلا ثبت شده است"),
                                           QStringLiteral("بيشتر از حد نصاب است")}));
    EXPECT_EQ(lines.size(), 2);
    // What the server holds, read with plain SQL, in insertion order.
    EXPECT_EQ(database.Query(QStringLiteral("SELECT code, fname, lname, entered, nidnumber FROM "
                                            "stdata ORDER BY row_order")),
              (Rows{{8101, QStringLiteral("علي"), QStringLiteral("رضايي"), 1402, 55},
                    {8102, QStringLiteral("مريم"), QStringLiteral("رضايي"), 1402, 55}}));
    EXPECT_EQ(database.Query(QStringLiteral("SELECT code, name, vahed FROM bdata ORDER BY "
                                            "row_order")),
              (Rows{{11, QStringLiteral("رياضي 1"), 8},
                    {12, QStringLiteral("فيزيک 1"), 12},
                    {13, QStringLiteral("شيمي"), 3}}));
    EXPECT_EQ(database.Query(QStringLiteral("SELECT stcode, bcode FROM vahed ORDER BY row_order")),
              (Rows{{8102, 11}, {8102, 12}}));
    EXPECT_EQ(database.Query(QStringLiteral("SELECT code, lname, bname, bvahed FROM show ORDER BY "
                                            "row_order")),
              (Rows{{8102, QStringLiteral("رضايي"), QStringLiteral("رياضي 1"), 8},
                    {8102, QStringLiteral("رضايي"), QStringLiteral("فيزيک 1"), 12}}));
    const QString text = reportstest::PdfProbe::Text(pdf);
    for (const QString& expected :
         {QStringLiteral("مريم رضايي"), QStringLiteral("رياضي 1"), QStringLiteral("فيزيک 1")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n"
                                             << text.toStdString();
    // Every row under the desk's own login, whichever of the pooler's connections stored it.
    EXPECT_EQ(database.Query(QStringLiteral(
                  "SELECT DISTINCT stored_by FROM (SELECT stored_by FROM stdata UNION ALL SELECT "
                  "stored_by FROM vahed UNION ALL SELECT stored_by FROM show) o")),
              (Rows{{desk}}));
    // One token row left for the login, whichever connection each write took; none piles up.
    EXPECT_EQ(database.Query(QStringLiteral("SELECT count(*) FROM unitselection_writes WHERE "
                                            "stored_by = $1"),
                             {Value(desk)}),
              (Rows{{1}}));
}

INSTANTIATE_TEST_SUITE_P(Routes, WholeWork, testing::Values(Route::Direct, Route::Pooler),
                         [](const testing::TestParamInfo<Route>& route) {
                             return route.param == Route::Direct ? std::string("Direct")
                                                                 : std::string("Pooler");
                         });

TEST_F(ServerProgram, ADeskThatOnlyLooksPrintsAReportAndIsToldItCannotRegister) {
    TestDatabase database;
    database.CreateDefaultTables();
    OneStudentWithOneCourse(database);
    const QString viewer = database.CreateMember(db::DeskGroups::Looking);
    const QString pdf = folder_.File(QStringLiteral("report.pdf"));
    deskstest::AnswerReportWithFile(boxes_, pdf);
    const int exit = testsupport::RunProgramScenario(
        &boxes_,
        [&] {
            ReportOfTheStudent();
            EXPECT_FALSE(Form5->isVisible());
            RegisterStudent(QStringLiteral("8103"), QStringLiteral("علي"), QStringLiteral("کريمي"));
        },
        database.Url(viewer));
    EXPECT_EQ(exit, 0);
    ASSERT_EQ(boxes_.Boxes().size(), 1u);
    EXPECT_TRUE(boxes_.Boxes()[0].text.contains(u"Cannot modify a read-only dataset"))
        << boxes_.Boxes()[0].text.toStdString();
    EXPECT_EQ(database.Query(QStringLiteral("SELECT code FROM stdata")), (Rows{{8102}}));
    EXPECT_TRUE(reportstest::PdfProbe::Text(pdf).contains(u"رياضي 1"));
}

TEST_F(ServerProgram, AMissingTableOnTheServerEndsTheStartUpNamingIt) {
    TestDatabase database;
    database.CreateDefaultTables();
    database.Exec(QStringLiteral("DROP TABLE bdata CASCADE"));
    EXPECT_EQ(testsupport::RunProgramScenario(&boxes_, {}, database.Url()), 1);
    ASSERT_EQ(boxes_.Boxes().size(), 1u);
    EXPECT_TRUE(boxes_.Boxes()[0].text.contains(
        u"The table does not exist on the database server.\nTable: bdata"))
        << boxes_.Boxes()[0].text.toStdString();
}

// The administrator's psql holding a table against every reader and writer (an ALTER TABLE, a
// LOCK), and whether a read waits behind it.
class TableHolder {
public:
    TableHolder(const TestDatabase& database, const QString& table)
        : database_(database), table_(table) {
        process_.start(QStringLiteral("psql"), {QStringLiteral("-qAt"), database.Url()});
        EXPECT_TRUE(process_.waitForStarted());
    }
    ~TableHolder() {
        process_.write("\\q\n");
        process_.closeWriteChannel();
        EXPECT_TRUE(process_.waitForFinished(5000));
    }
    TableHolder(const TableHolder&) = delete;
    TableHolder& operator=(const TableHolder&) = delete;

    void Hold() {
        Say(QStringLiteral("BEGIN;\nLOCK TABLE %1 IN ACCESS EXCLUSIVE MODE;\nSELECT 'held';\n")
                .arg(table_));
    }
    void Release() { Say(QStringLiteral("ROLLBACK;\nSELECT 'free';\n")); }
    // Returns once a read has waited behind the lock and given up.
    void AwaitAReaderThatGivesUp() const {
        QDeadlineTimer deadline(30000);
        while (Waiting() == 0 && !deadline.hasExpired())
            QThread::msleep(20);
        while (Waiting() != 0 && !deadline.hasExpired())
            QThread::msleep(20);
        EXPECT_FALSE(deadline.hasExpired());
    }

private:
    void Say(const QString& sql) {
        process_.write(sql.toUtf8());
        EXPECT_TRUE(process_.waitForReadyRead(5000));
        process_.readAll();
    }
    qint64 Waiting() const {
        return database_
            .Query(QStringLiteral("SELECT count(*) FROM pg_locks WHERE NOT granted AND relation = "
                                  "to_regclass($1)"),
                   {Value(table_)})
            .value(0)
            .value(0)
            .Integer();
    }

    const TestDatabase& database_;
    QString table_;
    QProcess process_;
};

TEST_F(ServerProgram, ATableHeldByALockIsToldAndReadOnceTheLockIsGone) {
    // A table and what a desk does that reads it: the names of the unit selection, the report.
    const QString pdf = folder_.File(QStringLiteral("report.pdf"));
    QStringList names;
    const std::function<void()> openSelection = [&] {
        Press(Form1->Button3);
        names = Form4->ComboBox1->Items();
        Press(Form4->Button1);
    };
    const QList<std::pair<QString, std::function<void()>>> cases{
        {QStringLiteral("stdata"), openSelection}, {QStringLiteral("show"), ReportOfTheStudent}};
    for (const auto& [table, use] : cases) {
        SCOPED_TRACE(table.toStdString());
        TestDatabase database;
        database.CreateDefaultTables();
        OneStudentWithOneCourse(database);
        boxes_ = testsupport::RecordingDialogService();
        deskstest::AnswerReportWithFile(boxes_, pdf);
        names.clear();
        TableHolder holder(database, table);
        holder.Hold();
        QStringList told;
        const int exit = testsupport::RunProgramScenario(
            &boxes_,
            [&] {
                // The start-up's read of the table waits behind the lock and gives up; once the
                // lock is gone, the table is read afresh rather than the old wait told.
                holder.AwaitAReaderThatGivesUp();
                holder.Release();
                use();
                told = boxes_.Texts();
                // Held while the desk reads it: the box says another desk is storing into it.
                holder.Hold();
                use();
                holder.Release();
                use();
            },
            database.Url(database.CreateMember(db::DeskGroups::Looking)));
        EXPECT_EQ(exit, 0);
        EXPECT_EQ(told, QStringList());
        ASSERT_EQ(boxes_.Boxes().size(), 1u);
        const QString& box = boxes_.Boxes()[0].text;
        EXPECT_TRUE(box.contains(u"Another desk is storing into the table")) << box.toStdString();
        EXPECT_TRUE(box.contains(QStringLiteral("Table: ") + table)) << box.toStdString();
        if (table == u"show")
            EXPECT_TRUE(reportstest::PdfProbe::Text(pdf).contains(u"رياضي 1"));
        else
            EXPECT_EQ(names, QStringList{QStringLiteral("رضايي")});
    }
}

TEST_F(ServerProgram, AServerStoppedInTheMiddleOfAConfirmStoresNothingAndTheNextConfirmStoresAll) {
    // A server of its own, since this test stops it.
    const testsupport::OwnServer server;
    TestDatabase database(server.Url());
    const QStringList courses = SlowSelectionTables(database);
    const auto stored = [&] {
        return database.Query(QStringLiteral("SELECT count(*) FROM vahed")).value(0).value(0);
    };

    QStringList errors;
    QStringList keptLines;
    bool keptOpen = false;
    Value afterStop;
    const int exit = testsupport::RunProgramScenario(
        &boxes_,
        [&] {
            ChooseCourses(QStringLiteral("Karimi"), QStringLiteral("Sara"), courses);
            ASSERT_EQ(Form4->ListBox1->Items().size(), 6);
            std::thread stop([&] {
                WaitUntilStoring(database);
                server.Kill();
            });
            Press(Form4->Button2);
            stop.join();
            errors = boxes_.Texts();
            std::printf("the operator saw: %s\n", errors.join(u'/').toUtf8().constData());
            keptOpen = Form4->isVisible();
            keptLines = Form4->ListBox1->Items();
            server.Resume();
            afterStop = stored();
            // The same confirm, once the server is back.
            Press(Form4->Button2);
            EXPECT_FALSE(Form4->isVisible());
        },
        database.Url());
    EXPECT_EQ(exit, 0);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(u"The database server cannot be reached."))
        << errors[0].toStdString();
    EXPECT_TRUE(keptOpen);
    EXPECT_EQ(keptLines.size(), 6);
    EXPECT_EQ(afterStop, Value(0)); // nothing half stored
    EXPECT_EQ(stored(), Value(6));
    EXPECT_EQ(database.Query(QStringLiteral("SELECT stcode, bcode FROM vahed ORDER BY row_order")),
              (Rows{{77, 1}, {77, 2}, {77, 3}, {77, 4}, {77, 5}, {77, 6}}));
}

// A frozen server (every process of it stopped, its connections open and silent) during a scan and
// in the middle of a confirm: each ends in the box within the deadline, nothing is half stored,
// and once the server runs again the list reads and the same confirm stores.
TEST_F(ServerProgram, AFrozenServerEndsAScanAndAConfirmInTheBoxAndTheConfirmStoresLater) {
    const testsupport::OwnServer server;
    TestDatabase database(server.Url());
    const QStringList courses = SlowSelectionTables(database);
    const auto stored = [&] {
        return database.Query(QStringLiteral("SELECT count(*) FROM vahed")).value(0).value(0);
    };
    // A desk that froze with the server would never return: the server runs again after a minute
    // whatever happens, and the test then fails on the time taken.
    std::atomic<bool> frozen{false};
    const auto freeze = [&] {
        server.Pause();
        frozen = true;
    };
    const auto thaw = [&] {
        if (frozen.exchange(false))
            server.Continue();
    };
    using Clock = std::chrono::steady_clock;
    const auto boxWithin = [&](const std::function<void()>& action) {
        const std::size_t before = boxes_.Boxes().size();
        const Clock::time_point start = Clock::now();
        std::mutex mutex;
        std::condition_variable done;
        bool returned = false;
        std::thread watchdog([&] {
            std::unique_lock lock(mutex);
            if (!done.wait_for(lock, std::chrono::minutes(1), [&] { return returned; }))
                thaw();
        });
        action();
        const auto waited =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
        {
            const std::lock_guard lock(mutex);
            returned = true;
        }
        done.notify_one();
        watchdog.join();
        // The box came while the server was still frozen, so the deadline ended the wait.
        EXPECT_TRUE(frozen) << "the server ran again before the box, after " << waited.count()
                            << " ms";
        std::printf("the box after %lld ms (the deadline is 3 s)\n",
                    static_cast<long long>(waited.count()));
        thaw();
        return boxes_.Texts().mid(static_cast<qsizetype>(before));
    };

    QStringList scanErrors, confirmErrors, namesAfter, keptLines;
    Value afterFreeze;
    bool keptOpen = false;
    const int exit = testsupport::RunProgramScenario(
        &boxes_,
        [&] {
            freeze();
            scanErrors = boxWithin([&] { Press(Form1->Button3); });
            Press(Form4->Button1);
            Press(Form1->Button3);
            namesAfter = Form4->ComboBox1->Items();
            Press(Form4->Button1);

            ChooseCourses(QStringLiteral("Karimi"), QStringLiteral("Sara"), courses);
            ASSERT_EQ(Form4->ListBox1->Items().size(), 6);
            std::thread stop([&] {
                WaitUntilStoring(database);
                freeze();
            });
            confirmErrors = boxWithin([&] {
                Press(Form4->Button2);
                stop.join();
            });
            keptOpen = Form4->isVisible();
            keptLines = Form4->ListBox1->Items();
            afterFreeze = stored();
            Press(Form4->Button2);
            EXPECT_FALSE(Form4->isVisible());
        },
        database.Url(), QStringLiteral("3"));
    thaw();
    EXPECT_EQ(exit, 0);
    for (const QStringList& errors : {scanErrors, confirmErrors}) {
        ASSERT_EQ(errors.size(), 1) << errors.join(u'/').toStdString();
        EXPECT_TRUE(errors[0].contains(u"The database server cannot be reached.\n"
                                       u"The server gave no answer within 3 s."))
            << errors[0].toStdString();
    }
    EXPECT_EQ(namesAfter, QStringList{QStringLiteral("Karimi")});
    EXPECT_TRUE(keptOpen);
    EXPECT_EQ(keptLines.size(), 6);
    EXPECT_EQ(afterFreeze, Value(0));
    EXPECT_EQ(database.Query(QStringLiteral("SELECT stcode, bcode FROM vahed ORDER BY row_order")),
              (Rows{{77, 1}, {77, 2}, {77, 3}, {77, 4}, {77, 5}, {77, 6}}));
}

// The connection breaks after COMMIT was sent and before its answer came: the desk cannot know
// from its answer whether its rows were stored. Whether the server had the COMMIT or not, and
// whether the desk reaches the server again at once or only later, the selection is stored once.
TEST_F(ServerProgram, ACommitWhoseAnswerIsLostIsStoredOnceWhateverTheServerDid) {
    using Break = testsupport::CommitProxy::Break;
    const struct {
        const char* what;
        Break when;
        bool outOfReachAfterwards;
        const char16_t* box; // empty: the confirm ends as stored
    } cases[] = {
        {"stored, told at once", Break::AfterTheServerAnswered, false, u""},
        {"not stored, told at once", Break::BeforeTheServerHasIt, false, u"Nothing was stored."},
        {"stored, told later", Break::AfterTheServerAnswered, true, u"not known yet"},
        {"not stored, told later", Break::BeforeTheServerHasIt, true, u"not known yet"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ResetSelection();
        TestDatabase database;
        database.CreateDefaultTables();
        database.Insert(QStringLiteral("stdata"),
                        {{Value(77), Value(u"Sara"), Value(u"Karimi"), Value(1401), Value(5)}});
        database.Insert(QStringLiteral("bdata"), {{Value(1), Value(u"Course 1"), Value(3)},
                                                  {Value(2), Value(u"Course 2"), Value(3)}});
        testsupport::CommitProxy proxy(testsupport::TestServer::Url(), c.when,
                                       c.outOfReachAfterwards);
        testsupport::RecordingDialogService boxes;
        QStringList first;
        bool openAfterFirst = false, openAfterRepeat = false;
        const int exit = testsupport::RunProgramScenario(
            &boxes,
            [&] {
                ChooseCourses(QStringLiteral("Karimi"), QStringLiteral("Sara"),
                              {QStringLiteral("Course 1"), QStringLiteral("Course 2")});
                Press(Form4->Button2);
                first = boxes.Texts();
                openAfterFirst = Form4->isVisible();
                if (!openAfterFirst)
                    return;
                proxy.Allow();
                Press(Form4->Button2); // the same confirm again
                openAfterRepeat = Form4->isVisible();
            },
            proxy.Url(database.Name()));
        EXPECT_EQ(exit, 0);
        EXPECT_TRUE(proxy.Broke());
        const QString box = QString::fromUtf16(c.box);
        if (box.isEmpty()) {
            EXPECT_EQ(first, QStringList());
            EXPECT_FALSE(openAfterFirst);
        } else {
            ASSERT_EQ(first.size(), 1);
            EXPECT_TRUE(first[0].startsWith(u"The database server cannot be reached.\n"))
                << first[0].toStdString();
            EXPECT_TRUE(first[0].contains(box)) << first[0].toStdString();
            EXPECT_TRUE(openAfterFirst);
            EXPECT_FALSE(openAfterRepeat);
            EXPECT_EQ(boxes.Texts().size(), 1); // the repeat stored without a word
        }
        EXPECT_EQ(
            database.Query(QStringLiteral("SELECT stcode, bcode FROM vahed ORDER BY row_order")),
            (Rows{{77, 1}, {77, 2}}));
        // Every answer given is given once: no token is left but the last write's.
        EXPECT_LE(database.Query(QStringLiteral("SELECT count(*) FROM unitselection_writes"))
                      .value(0)
                      .value(0)
                      .Integer(),
                  1);
    }
}

} // namespace
