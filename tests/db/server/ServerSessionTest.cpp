// What a desk's session on the server does when something around it goes wrong: a desk lost in
// the middle of its write holds the others no longer than its deadline, a commit that waits for a
// missing synchronous standby says so, and a standby promoted without the desk's last writes takes
// no write from it.
#include "db/Helpers.h"
#include "db/TTable.h"
#include "db/WriteTransaction.h"
#include "db/choice/Database.h"
#include "db/server/ServerConnection.h"
#include "db/server/ServerSnapshotRead.h"
#include "support/CommitProxy.h"
#include "support/TempFolder.h"
#include "support/TestServer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QUrl>
#include <QUrlQuery>
#include <chrono>
#include <cstdio>
#include <gtest/gtest.h>
#include <thread>

namespace {

using db::Value;
using Rows = QList<QList<Value>>;
using testsupport::ServerPair;
using testsupport::TestDatabase;
using testsupport::TestServer;

constexpr std::chrono::milliseconds Deadline{3000}; // the shortest a desk's setting allows

const QString Unreachable = QStringLiteral("The database server cannot be reached.");
const QString Locked = QStringLiteral("Another desk is storing into the table");
const QString Standby = QStringLiteral("waiting for its synchronous standby");
const QString Lacking = QStringLiteral("The database server lacks rows that this desk stored");

// One confirm of a registration: the row posted in a write of its own, as the window does.
QString Store(db::TTable& table, int code) {
    return ErrorOf([&] {
        db::WriteTransaction write(table);
        table.Append();
        table.SetFieldValue(u"code", Value(code));
        table.Post();
        write.Commit();
    });
}

// Returns once the condition holds; fails the test after a minute, never hangs it.
void WaitFor(const std::function<bool()>& holds, const char* what) {
    const auto bound = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!holds()) {
        ASSERT_LT(std::chrono::steady_clock::now(), bound) << "never: " << what;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

TEST(ServerHostNames, AreResolvedForLibpqAndOneThatDoesNotResolveIsPassedBy) {
    if (!TestServer::Available())
        GTEST_SKIP() << "no PostgreSQL server for the tests (run them through ctest)";
    TestDatabase database;
    const QUrlQuery socket(QUrl(database.Url()).query());
    QFile tcp(TestServer::Folder() + QStringLiteral("/tcp-url"));
    ASSERT_TRUE(tcp.open(QIODevice::ReadOnly));
    const QUrl tcpUrl(QString::fromUtf8(tcp.readLine()).trimmed());
    // The password file names the host as the desk's URL does: by its name.
    testsupport::TempFolder folder;
    QFile original(TestServer::Folder() + QStringLiteral("/pgpass"));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QString pgpass = folder.File(QStringLiteral("pgpass"));
    {
        QFile named(pgpass);
        ASSERT_TRUE(named.open(QIODevice::WriteOnly));
        named.write(original.readAll().replace("127.0.0.1", "localhost"));
        named.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    const QByteArray previous = qgetenv("PGPASSFILE");
    qputenv("PGPASSFILE", pgpass.toUtf8());
    const QString nowhere = QStringLiteral("no-such-host.invalid");
    const struct {
        const char* what;
        QString url;
        QString error; // empty: it connects
    } cases[] = {
        {"a name",
         QStringLiteral("postgresql://postgres@localhost:%1/%2")
             .arg(tcpUrl.port())
             .arg(database.Name()),
         {}},
        {"a name that does not resolve", QStringLiteral("postgresql://postgres@%1/x").arg(nowhere),
         QStringLiteral("could not translate host name \"%1\"").arg(nowhere)},
        {"a name that does not resolve before the server",
         QStringLiteral("postgresql:///%1?host=%2,%3&port=1,%4&user=postgres")
             .arg(database.Name(), nowhere, socket.queryItemValue(QStringLiteral("host")),
                  socket.queryItemValue(QStringLiteral("port"))),
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        db::ServerConnection connection(c.url, Deadline);
        const QString error = ErrorOf([&] { connection.Exec("SELECT 1", {}, {}); });
        if (c.error.isEmpty()) {
            EXPECT_EQ(error, QString());
            continue;
        }
        EXPECT_TRUE(error.startsWith(Unreachable)) << error.toStdString();
        EXPECT_TRUE(error.contains(c.error)) << error.toStdString();
    }
    qputenv("PGPASSFILE", previous);
}

TEST(ServerSnapshotReadStop, EndsAWaitOnASilentServerAtOnce) {
    if (!TestServer::Available())
        GTEST_SKIP() << "no PostgreSQL server for the tests (run them through ctest)";
    const testsupport::OwnServer server;
    TestDatabase database(server.Url());
    database.CreateDefaultTables();
    server.Pause(); // the read's connection waits for an answer that does not come
    QElapsedTimer closed;
    {
        db::FieldDef code;
        code.name = QStringLiteral("code");
        code.type = db::FieldDef::Type::Integer;
        db::ServerSnapshotRead read(
            {database.Url(), std::chrono::seconds(60), QStringLiteral("bdata"), {code}});
        closed.start();
    }
    // Far from the minute of its deadline, with room for a loaded machine.
    std::printf("the read's end took %.3f s\n", closed.elapsed() / 1000.0);
    EXPECT_LT(closed.elapsed(), 15000);
    server.Continue();
}

class ServerSession : public testing::Test {
protected:
    void TearDown() override { db::Database::UseFiles(); }
};

TEST_F(ServerSession, ADeskLostInTheMiddleOfItsWriteHoldsTheOthersForAtMostItsDeadline) {
    if (!TestServer::Available())
        GTEST_SKIP() << "no PostgreSQL server for the tests (run them through ctest)";
    TestDatabase database;
    database.CreateDefaultTables();
    // The lost desk: its write holds the table, then it says nothing more, as a desk whose network
    // was cut or whose machine froze.
    db::ServerConnection lost(database.Url(), Deadline);
    lost.BeginWrite(QStringLiteral("stdata"));
    lost.Exec("SELECT unitselection_lock('stdata')", {}, QStringLiteral("stdata"));
    lost.Exec("INSERT INTO stdata (code) VALUES (5)", {}, QStringLiteral("stdata"));
    QElapsedTimer held;
    held.start();

    // Another desk confirms again after each box, as an operator does.
    db::Database::UseServer(database.Url(), Deadline);
    db::TTable table(QStringLiteral("Table1"), QStringLiteral("stdata.db"));
    table.Open();
    int refused = 0;
    for (QString error = Store(table, 6); !error.isEmpty(); error = Store(table, 6)) {
        EXPECT_TRUE(error.contains(Locked)) << error.toStdString();
        ++refused;
        ASSERT_LT(held.elapsed(), 60000) << "the lost desk's lock was never freed";
    }
    std::printf("the other desk's confirm stored %.1f s after the lost desk's write took the lock "
                "(deadline %.0f s, %d confirms refused as locked)\n",
                held.elapsed() / 1000.0, Deadline.count() / 1000.0, refused);
    EXPECT_LT(held.elapsed(), Deadline.count() + 5000);

    // The lost desk, back, is told its write was not stored; and it was not.
    const QString told = ErrorOf([&] { lost.Commit(QStringLiteral("stdata")); });
    EXPECT_TRUE(told.startsWith(Unreachable)) << told.toStdString();
    EXPECT_TRUE(told.endsWith(u"Nothing was stored.")) << told.toStdString();
    EXPECT_EQ(database.Query(QStringLiteral("SELECT code FROM stdata")), (Rows{{6}}));
}

// The desk's connection ends between its look for its last write and its write's BEGIN; on the
// connection made again the same look, in the write's transaction, is refused by the server. The
// write ends at once with the server's words, no session of the desk stays in a transaction, and
// the next write stores.
TEST_F(ServerSession, AWriteWhoseLookInItsOwnTransactionIsRefusedEndsThatTransactionAtOnce) {
    if (!TestServer::Available())
        GTEST_SKIP() << "no PostgreSQL server for the tests (run them through ctest)";
    using Break = testsupport::CommitProxy::Break;
    TestDatabase database;
    database.CreateDefaultTables();
    // The first write's answer comes with the connection's end: the next write looks for it.
    testsupport::CommitProxy proxy(TestServer::Url(), Break::WithTheAnswer, false);
    db::ServerConnection desk(proxy.Url(database.Name()), Deadline);
    const QString table = QStringLiteral("stdata");
    const auto write = [&](int code) {
        return ErrorOf([&] {
            desk.BeginWrite(table);
            try {
                desk.Exec("SELECT unitselection_lock('stdata')", {}, table);
                desk.Exec("INSERT INTO stdata (code) VALUES ($1)", {QByteArray::number(code)},
                          table);
            } catch (...) {
                desk.Rollback();
                throw;
            }
            desk.Commit(table);
        });
    };
    ASSERT_EQ(write(1), QString());
    ASSERT_TRUE(proxy.Broke());

    // That look, in a transaction of its own, finds the write; its connection then ends too, and
    // meanwhile the function it calls goes.
    const auto rename = [&](const char* from, const char* to) {
        database.Exec(QStringLiteral("ALTER FUNCTION %1(text) RENAME TO %2")
                          .arg(QLatin1String(from), QLatin1String(to)));
    };
    proxy.Arm(Break::WithTheAnswer, "ROLLBACK",
              [&] { rename("unitselection_stored", "unitselection_stored_gone"); });
    const QString refused = write(2);
    EXPECT_TRUE(refused.contains(u"function unitselection_stored")) << refused.toStdString();
    EXPECT_TRUE(refused.contains(u"does not exist")) << refused.toStdString();
    EXPECT_FALSE(desk.InTransaction());
    EXPECT_EQ(database.Query(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname "
                                            "= $1 AND state LIKE 'idle in transaction%'"),
                             {Value(database.Name())}),
              (Rows{{0}}));

    rename("unitselection_stored_gone", "unitselection_stored");
    EXPECT_EQ(write(3), QString());
    EXPECT_EQ(database.Query(QStringLiteral("SELECT code FROM stdata ORDER BY code")),
              (Rows{{1}, {3}}));
}

TEST_F(ServerSession, ACommitWaitingForAMissingStandbySaysSoAndStoresOnceWhenItIsBack) {
    ServerPair pair;
    TestDatabase database(pair.Url());
    database.CreateDefaultTables();
    db::Database::UseServer(database.Url(), Deadline);
    // The report table, which has no rule of one row per code: the same row goes in again.
    db::TTable table(QStringLiteral("Table1"), QStringLiteral("show.db"));
    table.Open();
    pair.StopStandby();

    // The commit waits past the deadline; pressed again, the desk is told the same, and so is
    // another desk whose write waits behind it; none of them is told of a lock.
    const QString first = Store(table, 7);
    const QString again = Store(table, 7);
    db::ServerConnection other(database.Url(), Deadline);
    const QString otherDesk = ErrorOf([&] {
        other.BeginWrite(QStringLiteral("show"));
        other.Exec("SELECT unitselection_lock('show')", {}, QStringLiteral("show"));
    });
    for (const QString& error : {first, again, otherDesk}) {
        EXPECT_TRUE(error.contains(Standby)) << error.toStdString();
        EXPECT_FALSE(error.startsWith(Locked)) << error.toStdString();
    }
    other.Rollback();

    // Once the standby is back the waiting commit ends, and the same confirm stores nothing twice.
    pair.StartStandby();
    WaitFor(
        [&] { return database.Query(QStringLiteral("SELECT count(*) FROM show")) == Rows{{1}}; },
        "the waiting commit ended");
    EXPECT_EQ(Store(table, 7), QString());
    EXPECT_EQ(database.Query(QStringLiteral("SELECT code FROM show")), (Rows{{7}}));
}

// An asynchronous standby promoted after the primary is lost: where it had every write the desk
// was told was stored, the desk goes on; where it was stopped while the desk stored three rows, the
// desk stores nothing on it and says so at every write.
TEST_F(ServerSession, AStandbyPromotedWithoutTheDesksLastWritesTakesNoWriteFromIt) {
    for (const bool standbyStopped : {false, true}) {
        SCOPED_TRACE(standbyStopped ? "standby stopped during the writes" : "standby following");
        ServerPair pair(ServerPair::Replication::Asynchronous);
        TestDatabase database(pair.Url());
        database.CreateDefaultTables();
        db::Database::UseServer(database.Url(), Deadline);
        db::TTable table(QStringLiteral("Table1"), QStringLiteral("stdata.db"));
        table.Open();
        ASSERT_EQ(Store(table, 1), QString());
        if (standbyStopped)
            pair.StopStandby();
        for (const int code : {2, 3, 4})
            ASSERT_EQ(Store(table, code), QString());
        if (!standbyStopped)
            WaitFor(
                [&] {
                    return database.Query(QStringLiteral(
                               "SELECT count(*) FROM pg_stat_replication WHERE replay_lsn >= "
                               "pg_current_wal_lsn()")) == Rows{{1}};
                },
                "the standby replayed every write");
        pair.Kill();
        if (standbyStopped)
            pair.StartStandby();
        pair.Promote();

        const QString next = Store(table, 5);
        const Rows stored = database.Query(QStringLiteral("SELECT code FROM stdata ORDER BY code"));
        if (!standbyStopped) {
            EXPECT_EQ(next, QString());
            EXPECT_EQ(stored, (Rows{{1}, {2}, {3}, {4}, {5}}));
            continue;
        }
        EXPECT_TRUE(next.startsWith(Lacking)) << next.toStdString();
        EXPECT_TRUE(next.contains(u"call the administrator")) << next.toStdString();
        EXPECT_TRUE(next.contains(u"Server: ")) << next.toStdString();
        EXPECT_EQ(Store(table, 5), next); // at every write
        EXPECT_EQ(stored, (Rows{{1}}));
    }
}

} // namespace
