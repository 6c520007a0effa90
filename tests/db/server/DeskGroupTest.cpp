// The desks' group roles on the real server: a desk that registers may add rows and take the
// write lock, and nothing more; a desk that only looks may read and fill the report table. Every
// refusal is the server's own, checked by plain SQL as a member of each group.
#include "data/DefaultSchema.h"
#include "db/Helpers.h"
#include "db/TTable.h"
#include "db/WriteTransaction.h"
#include "db/choice/Database.h"
#include "db/server/DeskGroups.h"
#include "support/TestServer.h"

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

    // The server's refusal of a statement as a role; empty when it was carried out.
    std::string Refusal(const QString& role, const QString& sql) const {
        try {
            database_->ExecAs(role, sql);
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
        {QStringLiteral("vahed"), QStringLiteral("stcode")}};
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

} // namespace
