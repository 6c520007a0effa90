// tabletool on a PostgreSQL server: making the tables, showing them, copying the four tables
// between a folder and a server either way, and importing an old office's Paradox tables straight
// onto the server; each refuses to overwrite and leaves nothing behind when it fails.
#include "support/TableFixture.h"
#include "support/TableTool.h"
#include "support/TempFolder.h"
#include "support/TestServer.h"

#include <QDate>
#include <QDir>
#include <gtest/gtest.h>

namespace {

using db::Value;
using testsupport::TableFixture;
using testsupport::TableTool;
using testsupport::TestDatabase;

class ServerTool : public testing::Test {
protected:
    void SetUp() override {
        if (!testsupport::TestServer::Available())
            GTEST_SKIP() << "no PostgreSQL server for the tests (run them through ctest)";
        database_ = std::make_unique<TestDatabase>();
    }

    QStringList Tables() const {
        QStringList names;
        for (const auto& row : database_->Query(QStringLiteral(
                 "SELECT table_name FROM information_schema.tables WHERE table_schema = 'public' "
                 "ORDER BY table_name")))
            names << row[0].Text();
        return names;
    }
    // Every table's rows as dump shows them, from a folder or from the server.
    static QString DumpAll(const QString& place) {
        QString all;
        for (const char* table : {"stdata", "bdata", "vahed", "show"}) {
            const bool server = place.startsWith(u"postgres");
            const TableTool::Result r =
                server ? TableTool::Run({QStringLiteral("dump"), place, QString::fromLatin1(table)})
                       : TableTool::Run({QStringLiteral("dump"),
                                         QDir(place).filePath(QString::fromLatin1(table) + ".db")});
            EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
            all += QString::fromLatin1(table) + u'\n' + r.out;
        }
        return all;
    }

    testsupport::TempFolder folder_;
    std::unique_ptr<TestDatabase> database_;
};

TEST_F(ServerTool, CreateMakesTheFourTablesOnceAndRefusesAPassword) {
    const TableTool::Result made = TableTool::Run({QStringLiteral("create"), database_->Url()});
    EXPECT_EQ(made.exitCode, 0) << made.err.toStdString();
    EXPECT_EQ(Tables(), (QStringList{"bdata", "show", "stdata", "unitselection_changes",
                                     "unitselection_writes", "vahed"}));
    database_->Exec(QStringLiteral("INSERT INTO stdata (code) VALUES (1)"));

    const TableTool::Result again = TableTool::Run({QStringLiteral("create"), database_->Url()});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(again.err.contains(u"exists already")) << again.err.toStdString();
    EXPECT_EQ(database_->Query(QStringLiteral("SELECT code FROM stdata")),
              (QList<QList<Value>>{{Value(1)}}));

    const TableTool::Result secret = TableTool::Run(
        {QStringLiteral("create"), QStringLiteral("postgresql://registrar:secret@localhost/x")});
    EXPECT_EQ(secret.exitCode, 1);
    EXPECT_TRUE(secret.err.contains(u"~/.pgpass")) << secret.err.toStdString();
}

TEST_F(ServerTool, CreateMakesTheSessionLimitsTheDefaultsOfEveryLoginOnTheDatabase) {
    const TableTool::Result made = TableTool::Run({QStringLiteral("create"), database_->Url()});
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    EXPECT_TRUE(made.out.contains(u"session limits set as the database's defaults"))
        << made.out.toStdString();
    // A new session of any program (a psql left open in a transaction) has them from the server;
    // the TCP ones read 0 over this socket, so they are read from the database's settings.
    EXPECT_EQ(database_->Query(
                  QStringLiteral("SELECT current_setting('idle_in_transaction_session_timeout'), "
                                 "current_setting('client_connection_check_interval')")),
              (QList<QList<Value>>{{QStringLiteral("10s"), QStringLiteral("3333ms")}}));
    const QString settings =
        database_
            ->Query(QStringLiteral("SELECT array_to_string(setconfig, ' ') FROM pg_db_role_setting "
                                   "WHERE setdatabase = (SELECT oid FROM pg_database WHERE datname "
                                   "= current_database()) AND setrole = 0"))
            .value(0)
            .value(0)
            .Text();
    for (const char16_t* setting : {u"tcp_keepalives_idle=10", u"tcp_keepalives_interval=3",
                                    u"tcp_keepalives_count=3", u"tcp_user_timeout=10000"})
        EXPECT_TRUE(settings.contains(QString::fromUtf16(setting))) << settings.toStdString();
}

TEST_F(ServerTool, DumpShowsWhoStoredEachRowAndWhenOnlyWhenAsked) {
    ASSERT_EQ(TableTool::Run({QStringLiteral("create"), database_->Url()}).exitCode, 0);
    const QString desk = database_->CreateMember(QStringLiteral("unitselection_desk"));
    database_->Exec(QStringLiteral("INSERT INTO stdata (code, fname) VALUES (1, 'a')"));
    database_->ExecAs(desk, QStringLiteral("INSERT INTO stdata (code, fname) VALUES (2, 'b')"));

    const TableTool::Result plain =
        TableTool::Run({QStringLiteral("dump"), database_->Url(), QStringLiteral("stdata"),
                        QStringLiteral("--header")});
    EXPECT_EQ(plain.out, u"code\tfname\tlname\tentered\tnidnumber\n1\ta\t\\N\t\\N\t\\N\n"
                         u"2\tb\t\\N\t\\N\t\\N\n");
    const TableTool::Result origin =
        TableTool::Run({QStringLiteral("dump"), QStringLiteral("--origin"),
                        QStringLiteral("--header"), database_->Url(), QStringLiteral("stdata")});
    ASSERT_EQ(origin.exitCode, 0) << origin.err.toStdString();
    const QStringList lines = origin.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << origin.out.toStdString();
    EXPECT_EQ(lines[0], u"code\tfname\tlname\tentered\tnidnumber\tstored_by\tstored_at");
    EXPECT_TRUE(lines[1].startsWith(u"1\ta\t\\N\t\\N\t\\N\tpostgres\t")) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("2\tb\t\\N\t\\N\t\\N\t") + desk + u'\t'))
        << lines[2].toStdString();
    // The time as the server writes it: this year's date.
    EXPECT_TRUE(lines[2].section(u'\t', 6).startsWith(QString::number(QDate::currentDate().year())))
        << lines[2].toStdString();

    // A table made before the columns were kept, and a table file, have none to show.
    database_->Exec(QStringLiteral("ALTER TABLE bdata DROP COLUMN stored_by"));
    const TableTool::Result old =
        TableTool::Run({QStringLiteral("dump"), QStringLiteral("--origin"), database_->Url(),
                        QStringLiteral("bdata")});
    EXPECT_EQ(old.exitCode, 1);
    EXPECT_TRUE(old.err.contains(u"ALTER TABLE \"bdata\" ADD COLUMN stored_by"))
        << old.err.toStdString();
    const TableTool::Result file =
        TableTool::Run({QStringLiteral("dump"), QStringLiteral("--origin"),
                        folder_.File(QStringLiteral("stdata.db"))});
    EXPECT_EQ(file.exitCode, 2);
    EXPECT_TRUE(file.err.contains(u"--origin is for a table on a server"))
        << file.err.toStdString();
}

TEST_F(ServerTool, CopyTakesTheFourTablesToTheServerAndBackRowForRow) {
    TableFixture::CreateDefaultTables();
    TableFixture::Insert(
        QStringLiteral("stdata.db"), QStringLiteral("stdata"),
        {{Value(1), Value(u"مريم"), Value(u"احمدي"), Value(1401), Value(55)},
         {Value(2), Value(u"tab\there"), Value(u"line\nbreak \\ back"), Value(), Value(-7)},
         {Value(1), Value(u""), Value(u"same code, later row"), Value(1402), Value()}});
    TableFixture::Insert(QStringLiteral("bdata.db"), QStringLiteral("bdata"),
                         {{Value(11), Value(u"رياضي 1"), Value(3)}});
    TableFixture::Insert(QStringLiteral("vahed.db"), QStringLiteral("vahed"),
                         {{Value(1), Value(11)}, {Value(2), Value(11)}, {Value(2), Value(12)}});
    const QString before = DumpAll(folder_.Path());

    const TableTool::Result up =
        TableTool::Run({QStringLiteral("copy"), folder_.Path(), database_->Url()});
    ASSERT_EQ(up.exitCode, 0) << up.err.toStdString();
    EXPECT_TRUE(up.out.contains(u"stdata: copied 3 rows")) << up.out.toStdString();
    // The rules that the rows keep are made; the others are told, naming the rows, and the
    // tables come all the same.
    for (const char* line :
         {"stdata: one row per code (stdata_code_unique): not made, rows break it (by row_order): "
          "code 1 in rows 1, 3; the table works without it",
          "bdata: one row per code (bdata_code_unique): made",
          "vahed: stcode names a code of stdata or is 0 (vahed_stcode_names_stdata): not made, "
          "stdata has no rule of one row per code; the table works without it",
          "vahed: bcode names a code of bdata (vahed_bcode_names_bdata): not made, rows break it "
          "(by row_order): row 3 (bcode 12); the table works without it"})
        EXPECT_TRUE(up.out.contains(QString::fromUtf8(line))) << line << "\n"
                                                              << up.out.toStdString();
    EXPECT_EQ(
        database_->Query(QStringLiteral("SELECT conname FROM pg_constraint WHERE connamespace = "
                                        "'public'::regnamespace AND contype IN "
                                        "('u', 'f') ORDER BY 1")),
        (QList<QList<Value>>{{Value(u"bdata_code_unique")}}));
    EXPECT_EQ(up.err, QString()); // the server's notices are no errors
    EXPECT_EQ(DumpAll(database_->Url()), before);

    // Back into a new folder: the same rows in the same order.
    const QString back = folder_.File(QStringLiteral("back"));
    ASSERT_TRUE(QDir().mkpath(back));
    const TableTool::Result down = TableTool::Run({QStringLiteral("copy"), database_->Url(), back});
    ASSERT_EQ(down.exitCode, 0) << down.err.toStdString();
    EXPECT_EQ(DumpAll(back), before);

    // Nothing is overwritten, either way, and nothing is written then.
    for (const QStringList& args : {QStringList{QStringLiteral("copy"), back, database_->Url()},
                                    QStringList{QStringLiteral("copy"), database_->Url(), back}}) {
        const TableTool::Result refused = TableTool::Run(args);
        EXPECT_EQ(refused.exitCode, 1);
        EXPECT_TRUE(refused.err.contains(u"exists already")) << refused.err.toStdString();
    }
    EXPECT_EQ(DumpAll(database_->Url()), before);
    EXPECT_EQ(DumpAll(back), before);
}

TEST_F(ServerTool, ACopyThatFailsPartWayLeavesNoTableOnTheServer) {
    TableFixture::CreateDefaultTables();
    // A selection table that lacks a field: the copy reaches it after two tables are loaded.
    QFile::remove(QStringLiteral("vahed.db"));
    TableFixture::Exec(QStringLiteral("vahed.db"),
                       QStringLiteral("CREATE TABLE other (x INTEGER)"));
    const TableTool::Result r =
        TableTool::Run({QStringLiteral("copy"), folder_.Path(), database_->Url()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(u"vahed")) << r.err.toStdString();
    EXPECT_EQ(Tables(), QStringList());
}

TEST_F(ServerTool, ImportPutsAnOldOfficesTablesStraightOntoTheServer) {
    const QString office = QStringLiteral(UNITSEL_SOURCE_DIR "/tests/fixtures/paradox/office");
    const QString files = folder_.File(QStringLiteral("files"));
    const TableTool::Result toFiles = TableTool::Run({QStringLiteral("import"), office, files});
    ASSERT_EQ(toFiles.exitCode, 0) << toFiles.err.toStdString();
    const TableTool::Result toServer =
        TableTool::Run({QStringLiteral("import"), office, database_->Url()});
    ASSERT_EQ(toServer.exitCode, 0) << toServer.err.toStdString();
    EXPECT_TRUE(toServer.out.contains(u"the table stdata on the server"))
        << toServer.out.toStdString();
    EXPECT_EQ(DumpAll(database_->Url()), DumpAll(files));
    // A second import finds the tables there and writes nothing.
    const TableTool::Result again =
        TableTool::Run({QStringLiteral("import"), office, database_->Url()});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(again.err.contains(u"exists already")) << again.err.toStdString();
}

TEST_F(ServerTool, UpgradeBringsAnEarlierVersionsTablesUpToTheRulesAndRightsAndSaysWhat) {
    ASSERT_EQ(TableTool::Run({QStringLiteral("create"), database_->Url()}).exitCode, 0);
    // As an earlier version left them: no rules, DELETE on the report table, functions that
    // every login may call, one token table for all logins; and rows that break a rule.
    database_->Exec(QStringLiteral(
        "ALTER TABLE vahed DROP COLUMN unitselection_stcode, DROP CONSTRAINT "
        "vahed_bcode_names_bdata; ALTER TABLE stdata DROP CONSTRAINT stdata_code_unique; ALTER "
        "TABLE bdata DROP CONSTRAINT bdata_code_unique; GRANT DELETE ON show TO "
        "unitselection_desk, unitselection_viewer; DROP FUNCTION unitselection_empty(text); GRANT "
        "EXECUTE ON ALL FUNCTIONS IN SCHEMA public TO PUBLIC; DROP TABLE unitselection_writes; "
        "CREATE TABLE unitselection_writes (token text PRIMARY KEY, stored_at timestamptz NOT NULL "
        "DEFAULT now()); INSERT INTO unitselection_writes VALUES ('old', now() - interval '2 "
        "days')"));
    database_->Insert(QStringLiteral("stdata"),
                      {{Value(5), Value(u"a"), Value(u"A"), Value(1), Value(1)},
                       {Value(5), Value(u"b"), Value(u"B"), Value(1), Value(2)}});
    database_->Insert(QStringLiteral("bdata"), {{Value(7), Value(u"c"), Value(3)}});
    database_->Insert(QStringLiteral("vahed"), {{Value(5), Value(7)}, {Value(0), Value(7)}});

    const TableTool::Result up = TableTool::Run({QStringLiteral("upgrade"), database_->Url()});
    ASSERT_EQ(up.exitCode, 0) << up.err.toStdString();
    for (const char* line :
         {"write tokens: kept for each login apart",
          "stdata: one row per code (stdata_code_unique): not made, rows break it (by row_order): "
          "code 5 in rows 1, 2; the table works without it",
          "bdata: one row per code (bdata_code_unique): made",
          "vahed: bcode names a code of bdata (vahed_bcode_names_bdata): made",
          "rights: granted afresh"})
        EXPECT_TRUE(up.out.contains(QString::fromUtf8(line))) << line << "\n"
                                                              << up.out.toStdString();
    EXPECT_EQ(database_->Query(QStringLiteral(
                  "SELECT has_table_privilege('unitselection_viewer', 'show', 'DELETE'), "
                  "has_table_privilege('unitselection_desk', 'show', 'DELETE'), EXISTS (SELECT "
                  "FROM pg_proc p, aclexplode(p.proacl) a WHERE p.proname LIKE 'unitselection%' "
                  "AND a.grantee = 0), (SELECT count(*) FROM unitselection_writes), (SELECT "
                  "count(*) FROM stdata) + (SELECT count(*) FROM vahed)")),
              (QList<QList<Value>>{{Value(u"f"), Value(u"f"), Value(u"f"), Value(0), Value(4)}}));

    // Once the rows are put right, the next upgrade makes the rest and keeps what is there.
    database_->Exec(QStringLiteral("DELETE FROM stdata WHERE fname = 'b'"));
    const TableTool::Result again = TableTool::Run({QStringLiteral("upgrade"), database_->Url()});
    ASSERT_EQ(again.exitCode, 0) << again.err.toStdString();
    for (const char* line : {"stdata: one row per code (stdata_code_unique): made",
                             "vahed: stcode names a code of stdata or is 0 "
                             "(vahed_stcode_names_stdata): made",
                             "bdata: one row per code (bdata_code_unique): there already"})
        EXPECT_TRUE(again.out.contains(QString::fromUtf8(line))) << line << "\n"
                                                                 << again.out.toStdString();
}

TEST_F(ServerTool, AnOwnerWhoIsNoSuperuserMakesTheTablesAndIsToldWhatItMayNotEnd) {
    // The database's owner, who may make roles: enough for every step but ending sessions.
    const QString owner = database_->Name() + QStringLiteral("_owner");
    database_->Exec(QStringLiteral("CREATE ROLE \"%1\" LOGIN CREATEROLE; ALTER DATABASE \"%2\" "
                                   "OWNER TO \"%1\"; ALTER SCHEMA public OWNER TO \"%1\"")
                        .arg(owner, database_->Name()));
    const TableTool::Result made =
        TableTool::Run({QStringLiteral("create"), database_->Url(owner)});
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    EXPECT_TRUE(made.out.contains(u"stdata: one row per code (stdata_code_unique): made"))
        << made.out.toStdString();
    const QString note =
        QStringLiteral("note: the tables' owner may not end other logins' sessions");
    EXPECT_TRUE(made.out.contains(note)) << made.out.toStdString();
    // Once the owner may, the next upgrade (by whichever administrator) says nothing of it.
    database_->Exec(QStringLiteral("GRANT pg_signal_backend TO \"%1\"").arg(owner));
    const TableTool::Result up = TableTool::Run({QStringLiteral("upgrade"), database_->Url()});
    ASSERT_EQ(up.exitCode, 0) << up.err.toStdString();
    EXPECT_FALSE(up.out.contains(note)) << up.out.toStdString();
}

} // namespace
