// The desks' group roles on the real server: a desk that registers may add rows and take the
// write lock, and nothing more; a desk that only looks may read and fill the report table. Every
// refusal is the server's own, checked by plain SQL as a member of each group.
#include "data/DefaultSchema.h"
#include "data/Messages.h"
#include "db/Helpers.h"
#include "db/TTable.h"
#include "db/WriteTransaction.h"
#include "db/choice/Database.h"
#include "db/server/DeskGroups.h"
#include "support/TestServer.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

using db::Value;
using Rows = QList<QList<Value>>;
using testsupport::TestDatabase;

class DeskGroup : public testing::Test {
protected:
    void SetUp() override {
        if (!testsupport::TestServer::Available())
            GTEST_SKIP() << "no PostgreSQL server for the tests (run them through ctest)";
        database_ = std::make_unique<TestDatabase>();
        database_->CreateDefaultTables();
        database_->Insert(QStringLiteral("stdata"),
                          {{Value(1), Value(u"a"), Value(u"A"), Value(1400), Value(9)}});
        desk_ = database_->CreateMember(db::DeskGroups::Registering);
        viewer_ = database_->CreateMember(db::DeskGroups::Looking);
    }
    void TearDown() override {
        db::Database::UseFiles();
        database_.reset();
    }

    // The server's refusal of a statement as a role (or through a URL); empty when it was
    // carried out.
    std::string Refusal(const QString& role, const QString& sql) const {
        return RefusalAt(database_->Url(role), sql);
    }
    static std::string RefusalAt(const QString& url, const QString& sql) {
        try {
            TestDatabase::ExecAt(url, sql);
        } catch (const std::runtime_error& e) {
            return e.what();
        }
        return {};
    }

    // Stores one row through the engine in a write of its own, as a confirm does.
    static void Store(const QString& file, const QList<std::pair<QString, Value>>& fields) {
        db::TTable table(QStringLiteral("Table1"), file);
        db::WriteTransaction write(table);
        table.Append();
        for (const auto& [name, value] : fields)
            table.SetFieldValue(name, value);
        table.Post();
        write.Commit();
    }

    std::unique_ptr<TestDatabase> database_;
    QString desk_, viewer_;
};

TEST_F(DeskGroup, NeitherGroupMayChangeRemoveLockOrAlterTheRegisteredRows) {
    // Each statement with the table and one of its columns.
    const QStringList statements{
        QStringLiteral("DELETE FROM %1"),
        QStringLiteral("UPDATE %1 SET %2 = %2"),
        QStringLiteral("TRUNCATE %1"),
        QStringLiteral("BEGIN; LOCK TABLE %1 IN ACCESS EXCLUSIVE MODE"),
        QStringLiteral("BEGIN; LOCK TABLE %1 IN SHARE MODE"), // would hold off every insert
        QStringLiteral("SELECT * FROM %1 FOR UPDATE"),
        QStringLiteral("ALTER TABLE %1 ADD COLUMN extra integer"),
        QStringLiteral("CREATE INDEX ON %1 (%2)"),
        QStringLiteral("DROP TABLE %1"),
    };
    const QList<std::pair<QString, QString>> tables{
        {QStringLiteral("stdata"), QStringLiteral("code")},
        {QStringLiteral("bdata"), QStringLiteral("code")},
        {QStringLiteral("vahed"), QStringLiteral("stcode")},
        // The report table too: a report empties it through the owner's function, and a right
        // to delete would also lock it in every mode, holding every other desk's report off.
        {QStringLiteral("show"), QStringLiteral("code")}};
    for (const QString& role : {desk_, viewer_})
        for (const auto& [table, column] : tables)
            for (const QString& statement : statements) {
                const QString sql = statement.arg(table, column);
                const std::string refusal = Refusal(role, sql);
                EXPECT_NE(refusal.find("must be owner"), refusal.find("permission denied"))
                    << role.toStdString() << ": " << sql.toStdString() << ": " << refusal;
            }
    EXPECT_EQ(database_->Query(QStringLiteral("SELECT code FROM stdata")), (Rows{{1}}));
}

TEST_F(DeskGroup, ADeskStoresRowsUnderItsOwnNameAndNoInsertMayNameAnother) {
    db::Database::UseServer(database_->Url(desk_));
    Store(QStringLiteral("stdata.db"), {{QStringLiteral("code"), Value(2)}});
    Store(QStringLiteral("bdata.db"), {{QStringLiteral("code"), Value(5)}});
    Store(QStringLiteral("vahed.db"),
          {{QStringLiteral("stcode"), Value(2)}, {QStringLiteral("bcode"), Value(5)}});
    EXPECT_EQ(
        database_->Query(QStringLiteral("SELECT code, stored_by, stored_at > now() - "
                                        "interval '1 minute' FROM stdata ORDER BY row_order")),
        (Rows{{1, QStringLiteral("postgres"), QStringLiteral("t")},
              {2, desk_, QStringLiteral("t")}}));
    EXPECT_EQ(database_->Query(QStringLiteral("SELECT stored_by FROM vahed")), (Rows{{desk_}}));
    for (const char* sql : {"INSERT INTO stdata (code, stored_by) VALUES (3, 'postgres')",
                            "INSERT INTO stdata (code, stored_at) VALUES (3, now())",
                            "UPDATE stdata SET stored_by = 'postgres'"})
        EXPECT_NE(Refusal(desk_, QString::fromLatin1(sql)).find("permission denied"),
                  std::string::npos)
            << sql;
}

TEST_F(DeskGroup, ADeskThatOnlyLooksReadsFillsTheReportTableAndTakesNoRegistrationLock) {
    db::Database::UseServer(database_->Url(viewer_));
    db::TTable students(QStringLiteral("Table1"), QStringLiteral("stdata.db"));
    students.Open();
    EXPECT_TRUE(students.ReadOnly());
    EXPECT_EQ(students.FieldValue(u"code"), Value(1));
    EXPECT_EQ(ErrorOf([&] { students.Append(); }),
              QStringLiteral("Table1: Cannot modify a read-only dataset"));

    db::TTable report(QStringLiteral("Table4"), QStringLiteral("show.db"));
    {
        db::WriteTransaction write(report);
        report.EmptyTable();
        report.Append();
        report.SetFieldValue(u"code", Value(1));
        report.Post();
        write.Commit();
    }
    EXPECT_EQ(database_->Query(QStringLiteral("SELECT code, stored_by FROM show")),
              (Rows{{1, viewer_}}));
    // Holding the registration lock would keep every desk from registering.
    for (const char* table : {"stdata", "bdata", "vahed"})
        EXPECT_NE(
            Refusal(viewer_,
                    QStringLiteral("SELECT unitselection_lock('%1')").arg(QLatin1String(table)))
                .find("permission denied"),
            std::string::npos)
            << table;
}

TEST_F(DeskGroup, TheServerRefusesWhatNoWindowStoresAndKeepsWhatOneDoes) {
    database_->Insert(QStringLiteral("bdata"), {{Value(7), Value(u"c"), Value(30)}});
    // In this order, as a desk's login in psql; the rule that refuses, or none.
    const QList<std::pair<const char*, const char*>> cases{
        {"INSERT INTO stdata (code) VALUES (1)", "stdata_code_unique"},
        {"INSERT INTO bdata (code) VALUES (7)", "bdata_code_unique"},
        {"INSERT INTO vahed (stcode, bcode) VALUES (424242, 999999)", "vahed_stcode_names_stdata"},
        {"INSERT INTO vahed (stcode, bcode) VALUES (1, 999999)", "vahed_bcode_names_bdata"},
        {"INSERT INTO vahed (stcode, bcode, unitselection_stcode) VALUES (1, 7, 1)",
         "unitselection_stcode"},
        // What the windows store: any code and units, a confirm that found no student (0), the
        // same student's sets from two openings, more than one opening's ceiling of units.
        {"INSERT INTO stdata (code) VALUES (-1)", ""},
        {"INSERT INTO bdata (code, vahed) VALUES (-5, -5)", ""},
        {"INSERT INTO vahed (stcode, bcode) VALUES (0, 7)", ""},
        {"INSERT INTO vahed (stcode, bcode) SELECT 1, 7 FROM generate_series(1, 10)", ""},
        {"INSERT INTO vahed (stcode, bcode) VALUES (-1, 7), (1, 7)", ""},
    };
    for (const auto& [sql, rule] : cases) {
        const std::string refusal = Refusal(desk_, QString::fromLatin1(sql));
        if (*rule == '\0')
            EXPECT_EQ(refusal, "") << sql;
        else
            EXPECT_NE(refusal.find(rule), std::string::npos) << sql << ": " << refusal;
    }
    EXPECT_EQ(database_->Query(QStringLiteral("SELECT count(*), sum(vahed.bcode) FROM vahed")),
              (Rows{{13, 91}}));
}

TEST_F(DeskGroup, ARowARuleRefusesIsToldInTheWindowsOwnWords) {
    db::Database::UseServer(database_->Url(desk_));
    // Posted without the window's scan, as when another program stored the code meanwhile.
    db::TTable students(QStringLiteral("Table1"), QStringLiteral("stdata.db"));
    students.Open();
    students.Append();
    students.SetFieldValue(u"code", Value(1));
    const QStringList lines = ErrorOf([&] { students.Post(); }).split(u'\n');
    EXPECT_EQ(lines.value(0), data::Messages::StudentCodeTaken) << lines.join(u'|').toStdString();
    EXPECT_EQ(lines.value(1), QStringLiteral("The row could not be stored."));
    EXPECT_EQ(lines.last(), QStringLiteral("Table: stdata"));
}

TEST_F(DeskGroup, OnlyTheGroupsCallTheProgramsFunctionsAndEachLoginsTokensAreItsOwn) {
    const QString stranger = database_->Name() + QStringLiteral("_stranger");
    database_->Exec(QStringLiteral("CREATE ROLE \"%1\" LOGIN").arg(stranger));
    for (const char* call :
         {"SELECT unitselection_write('forged', NULL)", "SELECT unitselection_stored('forged')",
          "SELECT unitselection_lock('show')", "SELECT unitselection_empty('show')"})
        EXPECT_NE(Refusal(stranger, QString::fromLatin1(call)).find("permission denied"),
                  std::string::npos)
            << call;
    // The viewer may empty the report table, and no other.
    EXPECT_EQ(Refusal(viewer_, QStringLiteral("SELECT unitselection_empty('show')")), "");
    EXPECT_NE(Refusal(desk_, QStringLiteral("SELECT unitselection_empty('stdata')")),
              std::string());

    // A token forged by one login neither blocks nor settles another's; a write removes tokens
    // left for a day.
    database_->Exec(
        QStringLiteral("INSERT INTO unitselection_writes (token, stored_by, "
                       "stored_at) VALUES ('gone', 'left', now() - interval '2 days')"));
    EXPECT_EQ(Refusal(viewer_, QStringLiteral("SELECT unitselection_write('t', NULL)")), "");
    EXPECT_EQ(Refusal(desk_, QStringLiteral("SELECT unitselection_write('t', NULL)")), "");
    const auto stored = [&](const QString& role) {
        return database_->Query(QStringLiteral("SELECT count(*) FROM unitselection_writes WHERE "
                                               "stored_by = $1"),
                                {Value(role)});
    };
    EXPECT_EQ(Refusal(viewer_, QStringLiteral("SELECT unitselection_stored('t')")), "");
    EXPECT_EQ(stored(viewer_), (Rows{{0}}));
    EXPECT_EQ(stored(desk_), (Rows{{1}}));
    EXPECT_EQ(stored(QStringLiteral("left")), (Rows{{0}}));
}

TEST_F(DeskGroup, AWriteLeftOpenByADeskLoginIsEndedAndTheOtherDesksStore) {
    // A login in psql that turns the server's idle limit off, takes the write lock and goes away.
    QProcess holder;
    holder.start(QStringLiteral("psql"), {QStringLiteral("-qAt"), database_->Url(desk_)});
    ASSERT_TRUE(holder.waitForStarted());
    holder.write("SET idle_in_transaction_session_timeout = 0;\nBEGIN;\n"
                 "SELECT unitselection_lock('stdata');\nSELECT 'held';\n");
    ASSERT_TRUE(holder.waitForReadyRead(5000));
    // The server ends the idle transaction itself, freeing the lock.
    QDeadlineTimer deadline(60000);
    while (!database_
                ->Query(QStringLiteral("SELECT pid FROM pg_stat_activity WHERE usename = $1"),
                        {Value(desk_)})
                .isEmpty() &&
           !deadline.hasExpired())
        QThread::msleep(100);
    EXPECT_FALSE(deadline.hasExpired());
    EXPECT_EQ(Refusal(desk_, QStringLiteral("INSERT INTO stdata (code) VALUES (2)")), "");
    holder.write("\\q\n");
    holder.closeWriteChannel();
    EXPECT_TRUE(holder.waitForFinished(5000));
}

TEST_F(DeskGroup, ThroughThePoolerTheSameOverreachesAreRefusedAndTheRulesHold) {
    const testsupport::Pooler pooler({desk_, viewer_});
    const QString desk = pooler.Url(database_->Name(), desk_);
    const QString viewer = pooler.Url(database_->Name(), viewer_);
    for (const QString& url : {desk, viewer})
        for (const char* sql :
             {"BEGIN; LOCK TABLE show IN ACCESS EXCLUSIVE MODE", "DELETE FROM show",
              "SELECT * FROM show FOR UPDATE", "SELECT unitselection_empty('stdata')",
              "UPDATE stdata SET code = 2"})
            EXPECT_NE(RefusalAt(url, QString::fromLatin1(sql)).find("permission denied"),
                      std::string::npos)
                << url.toStdString() << ": " << sql;
    EXPECT_NE(RefusalAt(desk, QStringLiteral("INSERT INTO stdata (code) VALUES (1)"))
                  .find("stdata_code_unique"),
              std::string::npos);
    EXPECT_NE(RefusalAt(desk, QStringLiteral("INSERT INTO vahed (stcode, bcode) VALUES (1, 9)"))
                  .find("vahed_bcode_names_bdata"),
              std::string::npos);
    EXPECT_EQ(RefusalAt(desk, QStringLiteral("INSERT INTO stdata (code) VALUES (-1)")), "");
    EXPECT_EQ(RefusalAt(viewer, QStringLiteral("SELECT unitselection_empty('show')")), "");
}

} // namespace
