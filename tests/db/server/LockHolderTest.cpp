// A desk's login that takes the write lock in psql and keeps it with a statement that never ends,
// its own limits turned off: the desks that wait are told how long it has held the table, and once
// it has held it far longer than any desk's write takes, it is ended and they store again.
#include "db/Helpers.h"
#include "db/TTable.h"
#include "db/WriteTransaction.h"
#include "db/choice/Database.h"
#include "db/server/DeskGroups.h"
#include "support/TestServer.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

using db::Value;

TEST(LockHolder, ALoginHoldingAWriteLockPastAnyDesksWriteIsEndedForTheOthers) {
    if (!testsupport::TestServer::Available())
        GTEST_SKIP() << "no PostgreSQL server for the tests (run them through ctest)";
    testsupport::TestDatabase database;
    database.CreateDefaultTables();
    const QString desk = database.CreateMember(db::DeskGroups::Registering);
    QProcess holder;
    holder.start(QStringLiteral("psql"), {QStringLiteral("-qAt"), database.Url(desk)});
    ASSERT_TRUE(holder.waitForStarted());
    holder.write("SET idle_in_transaction_session_timeout = 0;\nSET statement_timeout = 0;\n"
                 "BEGIN;\nSELECT unitselection_lock('stdata');\nSELECT 'held';\n"
                 "SELECT pg_sleep(600);\n");
    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForReadyRead(5000));

    db::Database::UseServer(database.Url(desk));
    db::TTable students(QStringLiteral("Table1"), QStringLiteral("stdata.db"));
    static const QRegularExpression told(QStringLiteral(
        "Another desk is storing into the table \\(for ([0-9]+) s now\\); try again in a moment."));
    int longest = 0;
    QString error;
    const QDeadlineTimer deadline(120000);
    do {
        error = ErrorOf([&] {
            db::WriteTransaction write(students);
            students.Append();
            students.SetFieldValue(u"code", Value(1));
            students.Post();
            write.Commit();
        });
        if (const QRegularExpressionMatch m = told.match(error); m.hasMatch())
            longest = std::max(longest, m.captured(1).toInt());
        else
            EXPECT_EQ(error, QString());
    } while (!error.isEmpty() && !deadline.hasExpired());
    EXPECT_EQ(error, QString());
    EXPECT_GE(longest, 28); // told how long, until the statement's half minute was over
    EXPECT_TRUE(holder.waitForFinished(10000));
    EXPECT_EQ(database.Query(QStringLiteral("SELECT code, stored_by FROM stdata")),
              (QList<QList<Value>>{{Value(1), Value(desk)}}));
    db::Database::UseFiles();
}

} // namespace
