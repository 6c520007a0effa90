// The table layer's faults on the server, each with the message the table files give in the same
// situation: a table missing, a server that cannot be reached, a role that may only read, a lock
// held past the timeout; and how a URL may and may not carry a password.
#include "db/Helpers.h"
#include "db/TTable.h"
#include "db/choice/Database.h"
#include "db/server/ServerConnection.h"
#include "support/TempFolder.h"
#include "support/TestStorage.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>
#include <arpa/inet.h>
#include <array>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using db::Value;
using testsupport::TestDatabase;
using testsupport::TestServer;

class ServerFault : public testing::Test {
protected:
    void SetUp() override {
        if (!TestServer::Available())
            GTEST_SKIP() << "no PostgreSQL server for the tests (run them through ctest)";
        database_ = std::make_unique<TestDatabase>();
    }
    void TearDown() override {
        db::Database::UseFiles();
        database_.reset();
    }

    QString OpenError(const QString& url, const QString& table = QStringLiteral("stdata.db")) {
        db::Database::UseServer(url);
        db::TTable t(QStringLiteral("Table1"), table);
        return ErrorOf([&] { t.Open(); });
    }

    std::unique_ptr<TestDatabase> database_;
    testsupport::TempFolder folder_;
};

TEST_F(ServerFault, AMissingTableIsAnErrorNamingIt) {
    const QString error = OpenError(database_->Url());
    EXPECT_EQ(error, QStringLiteral("The table does not exist on the database server.\n"
                                    "Table: stdata"));
    // A table that another tool made, without the program's ordering: the way to make one is told.
    database_->Exec(QStringLiteral("CREATE TABLE stdata (code integer)"));
    const QString foreign = OpenError(database_->Url());
    EXPECT_TRUE(foreign.contains(u"tabletool create")) << foreign.toStdString();
}

TEST_F(ServerFault, AServerThatCannotBeReachedGivesItsOwnDescription) {
    // A socket folder where no server listens, and a database the server does not have.
    const QString nowhere = QStringLiteral("postgresql:///x?host=/nonexistent/socket&port=1");
    const QString error = OpenError(nowhere);
    EXPECT_TRUE(error.startsWith(u"The database server cannot be reached.\n"))
        << error.toStdString();
    EXPECT_TRUE(error.contains(u"/nonexistent/socket")) << error.toStdString();
    QString noDatabase = database_->Url();
    noDatabase.replace(database_->Name(), QStringLiteral("no_such_database"));
    const QString missing = OpenError(noDatabase);
    EXPECT_TRUE(missing.startsWith(u"The database \"no_such_database\" does not exist on the "
                                   u"database server"))
        << missing.toStdString();
}

TEST_F(ServerFault, AServerOutOfDiskOrMemoryOrConnectionsIsToldWithWhatTheAdministratorDoes) {
    database_->CreateDefaultTables();
    // The server's own refusal, raised where the row would be written: its code and message, the
    // words of the box's second line.
    const QList<std::array<const char*, 3>> cases{
        {"53100",
         "could not extend file \"pg_tblspc/16468/PG_15/16384/16480\": No space left on "
         "device",
         "The database server's disk is full: nothing more can be stored. The server's "
         "administrator frees space"},
        {"53200", "out of memory", "The database server has run out of memory."},
        {"53300", "too many connections for role \"desk\"",
         "The database server takes no more connections."},
    };
    db::Database::UseServer(database_->Url());
    db::TTable t(QStringLiteral("Table1"), QStringLiteral("stdata.db"));
    t.Open();
    for (const auto& [code, message, words] : cases) {
        database_->Exec(
            QStringLiteral("CREATE OR REPLACE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql "
                           "AS $$ BEGIN RAISE EXCEPTION USING ERRCODE = '%1', MESSAGE = $m$%2$m$; "
                           "END $$; CREATE OR REPLACE TRIGGER refuse BEFORE INSERT ON stdata FOR "
                           "EACH ROW EXECUTE FUNCTION refuse()")
                .arg(QLatin1String(code), QString::fromUtf8(message)));
        t.Append();
        t.SetFieldValue(u"code", Value(1));
        const QStringList lines = ErrorOf([&] { t.Post(); }).split(u'\n');
        ASSERT_GE(lines.size(), 3) << code << ": " << lines.join(u'|').toStdString();
        EXPECT_EQ(lines[0], QStringLiteral("The row could not be stored.")) << code;
        EXPECT_TRUE(lines[1].startsWith(QString::fromUtf8(words))) << lines[1].toStdString();
        EXPECT_EQ(lines[2], QStringLiteral("PostgreSQL: %1 (%2)")
                                .arg(QString::fromUtf8(message), QLatin1String(code)));
    }
}

TEST_F(ServerFault, ASilentHostIsPassedByForTheNextOneOnceItsDeadlineIsOver) {
    // A listener that never answers, as a frozen primary: the kernel takes the connection and
    // nothing more comes. The suite's server after it, as the standby that took over.
    const int silent = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&address), length), 0);
    ASSERT_EQ(::listen(silent, 8), 0);
    ASSERT_EQ(::getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const QUrlQuery suite(QUrl(database_->Url()).query());
    const QString url =
        QStringLiteral("postgresql:///%1?host=127.0.0.1,%2&port=%3,%4&user=postgres")
            .arg(database_->Name(), suite.queryItemValue(QStringLiteral("host")))
            .arg(ntohs(address.sin_port))
            .arg(suite.queryItemValue(QStringLiteral("port")));
    db::ServerConnection connection(url, std::chrono::milliseconds(1000));
    QElapsedTimer timer;
    timer.start();
    connection.Connect();
    // The silent one is given its deadline, not passed by at once...
    EXPECT_GE(timer.elapsed(), 900);
    // ...and tried once: one connection waits in its queue, and the run is on the next host.
    ::fcntl(silent, F_SETFL, O_NONBLOCK);
    int tried = 0;
    for (int taken; (taken = ::accept(silent, nullptr, nullptr)) >= 0; ++tried)
        ::close(taken);
    ::close(silent);
    EXPECT_EQ(tried, 1);
    EXPECT_EQ(connection.Session(), 1u);
    EXPECT_NO_THROW(connection.Exec("SELECT 1", {}, QStringLiteral("stdata")));
}

TEST_F(ServerFault, ARoleThatMayOnlyReadOpensForReadingAndTheAppendFails) {
    database_->CreateDefaultTables();
    database_->Insert(QStringLiteral("show"),
                      {{Value(1), Value(u"a"), Value(u"A"), Value(), Value(), Value(), Value()}});
    database_->CreateRole(QStringLiteral("reader"), QStringLiteral("SELECT"));
    db::Database::UseServer(database_->Url(QStringLiteral("reader")));
    db::TTable t(QStringLiteral("Table2"), QStringLiteral("show.db"));
    t.Open();
    EXPECT_TRUE(t.ReadOnly());
    EXPECT_EQ(t.FieldValue(u"code"), Value(1));
    EXPECT_EQ(ErrorOf([&] { t.Append(); }),
              QStringLiteral("Table2: Cannot modify a read-only dataset"));
    EXPECT_EQ(ErrorOf([&] { t.EmptyTable(); }),
              QStringLiteral("Table2: Cannot modify a read-only dataset"));
    EXPECT_EQ(database_->Query(QStringLiteral("SELECT count(*) FROM show")),
              (QList<QList<Value>>{{Value(1)}}));
}

TEST_F(ServerFault, ALockHeldPastTheTimeoutGivesTheLockErrorAndStoresNothing) {
    database_->CreateDefaultTables();
    // Another desk in the middle of a write on the student table, holding it for long.
    QProcess holder;
    holder.start(QStringLiteral("psql"), {QStringLiteral("-qAt"), database_->Url()});
    ASSERT_TRUE(holder.waitForStarted());
    holder.write("BEGIN;\nSELECT unitselection_lock('stdata');\nSELECT 'held';\n");
    ASSERT_TRUE(holder.waitForReadyRead(5000));

    db::Database::UseServer(database_->Url());
    db::TTable t(QStringLiteral("Table1"), QStringLiteral("stdata.db"));
    t.Open();
    t.Append();
    t.SetFieldValue(u"code", Value(1));
    const QString error = ErrorOf([&] { t.Post(); });
    // The server tells how long the other desk has held it; never of a table file.
    static const QRegularExpression told(
        QStringLiteral("^The row could not be stored.\nAnother desk is storing into the table "
                       "\\(for [0-9]+ s now\\); try again in a moment.\n"));
    EXPECT_TRUE(told.match(error).hasMatch()) << error.toStdString();
    EXPECT_TRUE(error.endsWith(u"Table: stdata")) << error.toStdString();

    holder.write("ROLLBACK;\n\\q\n");
    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(5000));
    // The same row, posted again once the lock is gone, is stored once.
    t.Append();
    t.SetFieldValue(u"code", Value(1));
    t.Post();
    EXPECT_EQ(database_->Query(QStringLiteral("SELECT code FROM stdata")),
              (QList<QList<Value>>{{Value(1)}}));
}

TEST_F(ServerFault, RowsStoredInTheRoomOfDeletedOnesAreReadInTableOrder) {
    database_->CreateDefaultTables();
    database_->Insert(QStringLiteral("bdata"), {{Value(1), Value(u"a"), Value(1)},
                                                {Value(2), Value(u"b"), Value(2)},
                                                {Value(3), Value(u"c\tc\\c"), Value(3)}});
    database_->Exec(QStringLiteral("DELETE FROM bdata WHERE code = 2"));
    database_->Exec(QStringLiteral("VACUUM bdata"));
    database_->Insert(QStringLiteral("bdata"), {{Value(4), Value(u"d"), Value(4)}});
    // The server hands the rows out where they lie: the new one in the room of the deleted one.
    ASSERT_EQ(database_->Query(QStringLiteral("SELECT code FROM bdata")),
              (QList<QList<Value>>{{Value(1)}, {Value(4)}, {Value(3)}}));
    db::Database::UseServer(database_->Url());
    db::TTable t(QStringLiteral("Table2"), QStringLiteral("bdata.db"));
    t.Open();
    QStringList names;
    for (t.First(); !t.Eof(); t.Next())
        names << t.FieldValue(u"name").Text();
    EXPECT_EQ(names, (QStringList{"a", "c\tc\\c", "d"}));
}

TEST(ServerUrl, APasswordInTheUrlIsRefusedWithWhereItGoes) {
    const struct {
        const char* url;
        bool refused;
    } cases[] = {
        {"postgresql://registrar:secret@db.example/office", true},
        {"postgresql://registrar@db.example/office?password=secret", true},
        {"host=db.example dbname=office password=secret", true},
        {"postgresql://registrar@db.example/office?sslmode=require", false},
        {"postgresql:///office?host=/run/postgresql", false},
        {"service=office", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const QString error =
            ErrorOf([&] { db::Database::CheckServerUrl(QString::fromUtf8(c.url)); });
        if (!c.refused) {
            EXPECT_EQ(error, QString());
            continue;
        }
        for (const char16_t* where : {u"~/.pgpass", u"PGPASSFILE", u"PGSERVICE"})
            EXPECT_TRUE(error.contains(QString::fromUtf16(where))) << error.toStdString();
        EXPECT_FALSE(error.contains(u"secret"));
    }
    EXPECT_TRUE(ErrorOf([] {
                    db::Database::CheckServerUrl(QStringLiteral("postgresql://["));
                }).startsWith(u"The database URL cannot be read"));
}

TEST_F(ServerFault, APasswordFromThePasswordFileReachesTheServerAndARefusedLoginIsNamed) {
    database_->CreateDefaultTables();
    // Over loopback the server asks for a password; libpq finds it in the file PGPASSFILE names.
    QFile tcp(TestServer::Folder() + QStringLiteral("/tcp-url"));
    ASSERT_TRUE(tcp.open(QIODevice::ReadOnly));
    QString tcpUrl = QString::fromUtf8(tcp.readLine()).trimmed();
    tcpUrl = tcpUrl.left(tcpUrl.lastIndexOf(u'/') + 1) + database_->Name();
    const QString goodFile = TestServer::Folder() + QStringLiteral("/pgpass");
    const QString wrongFile = folder_.File(QStringLiteral("pgpass"));
    {
        QFile wrong(wrongFile);
        ASSERT_TRUE(wrong.open(QIODevice::WriteOnly));
        wrong.write("*:*:*:*:not-the-password\n");
        wrong.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    QString stranger = database_->Url();
    stranger.replace(QStringLiteral("user=postgres"), QStringLiteral("user=nobody_here"));
    QString strangerTcp = tcpUrl;
    strangerTcp.replace(QStringLiteral("//postgres@"), QStringLiteral("//nobody_here@"));
    const QByteArray previous = qgetenv("PGPASSFILE");
    const struct {
        const char* what;
        QString url;
        QString passwordFile;
        QString head; // empty: no error
        const char16_t* libpqWords;
    } cases[] = {
        {"the password from the file", tcpUrl, goodFile, {}, nullptr},
        {"no password at all", tcpUrl, QStringLiteral("/nonexistent/pgpass"),
         QStringLiteral("The database server refused the login.\n"), u"password"},
        {"a wrong password", tcpUrl, wrongFile,
         QStringLiteral("The database server refused the login.\n"), u"password authentication"},
        {"an unknown role over the socket", stranger, goodFile,
         QStringLiteral("The database server refused the login.\n"), u"nobody_here"},
        {"an unknown role over TCP", strangerTcp, wrongFile,
         QStringLiteral("The database server refused the login.\n"), u"nobody_here"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        qputenv("PGPASSFILE", c.passwordFile.toUtf8());
        db::Database::UseFiles();
        const QString error = OpenError(c.url);
        if (c.head.isEmpty()) {
            EXPECT_EQ(error, QString());
            continue;
        }
        EXPECT_TRUE(error.startsWith(c.head)) << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf16(c.libpqWords))) << error.toStdString();
        // libpq's words as the operator reads them: no error code, no source location.
        EXPECT_FALSE(error.contains(u"28P01") || error.contains(u"LOCATION"))
            << error.toStdString();
        EXPECT_TRUE(error.contains(u"~/.pgpass")) << error.toStdString();
        EXPECT_FALSE(error.contains(u"not-the-password"));
    }
    qputenv("PGPASSFILE", previous);
}

} // namespace
