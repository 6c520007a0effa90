// Faults of the table files, tried against the program's way of using them: every table opened as
// at start-up, then one row appended to each as a handler that writes would. The file with the
// fault gives its engine message; no other table file loses or changes a row, and the program
// never crashes.

#include "FileFault.h"
#include "LockHolder.h"
#include "core/Exception.h"
#include "data/DefaultSchema.h"
#include "db/TTable.h"
#include "support/FileContents.h"
#include "support/TableFixture.h"
#include "support/TempFolder.h"

#include <QCryptographicHash>
#include <QFile>
#include <QHash>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using db::Value;
using reliability::RandomBytes;
using reliability::WithMiddlePage;
using testsupport::Contents;
using testsupport::TableFixture;
using testsupport::WriteContents;
using Rows = QList<QList<Value>>;

constexpr int RowsPerTable = 300; // enough for a table file of a few dozen pages

// The rows a table file is filled with, and the one a handler appends: numbers and texts that
// follow from the row's place, so that any change shows.
QList<Value> RowOf(const db::TableSchema& schema, int n) {
    QList<Value> row;
    for (int f = 0; f < schema.fields.size(); ++f) {
        if (schema.fields[f].type == db::FieldDef::Type::Text)
            row << Value(QStringLiteral("ردیف %1 ستون %2").arg(n).arg(f));
        else
            row << Value(n * 10 + f);
    }
    return row;
}

QString ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const core::Exception& e) {
        return e.Message();
    }
    return {};
}

class TableFault : public testing::Test {
protected:
    void SetUp() override {
        TableFixture::CreateDefaultTables();
        // The same rows as RowOf, made by the file's own engine in one transaction.
        for (const auto& [file, schema] : data::DefaultSchema::All()) {
            QStringList columns;
            for (int f = 0; f < schema.fields.size(); ++f)
                columns << (schema.fields[f].type == db::FieldDef::Type::Text
                                ? QStringLiteral("'ردیف ' || n || ' ستون %1'").arg(f)
                                : QStringLiteral("n * 10 + %1").arg(f));
            TableFixture::Exec(file, QStringLiteral("WITH RECURSIVE s(n) AS (SELECT 0 UNION ALL "
                                                    "SELECT n + 1 FROM s WHERE n < %1) "
                                                    "INSERT INTO \"%2\" SELECT %3 FROM s")
                                         .arg(RowsPerTable - 1)
                                         .arg(schema.tableName, columns.join(u", ")));
        }
    }

    static Rows Stored(const QString& file, const db::TableSchema& schema) {
        return TableFixture::Query(
            file, QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(schema.tableName));
    }

    testsupport::TempFolder folder_;
};

TEST_F(TableFault, EachFaultGivesItsMessageAndNoOtherTableLosesOrChangesARow) {
    // Damage inside the rows, which only a full read finds, is met by the first scan: an open
    // reads the header and the schema only. No append writes over it.
    enum class Fails { AtOpen, AtFirstScan, AtAppend, AtPost };
    const struct Case {
        const char* name;
        QString file;
        std::function<void(const QString& file)> apply;
        Fails where;
        QString message; // the first line of the engine's message
        bool othersWritable = true;
    } cases[] = {
        {"missing file", QStringLiteral("bdata.db"), [](const QString& f) { QFile::remove(f); },
         Fails::AtOpen, QStringLiteral("The table file does not exist.")},
        {"read-only file", QStringLiteral("vahed.db"),
         [](const QString& f) { chmod(f.toLocal8Bit().constData(), 0444); }, Fails::AtAppend,
         QStringLiteral("Table3: Cannot modify a read-only dataset")},
        {"read-only folder", QStringLiteral("show.db"), [](const QString&) { chmod(".", 0555); },
         Fails::AtAppend, QStringLiteral("Table4: Cannot modify a read-only dataset"), false},
        {"random bytes", QStringLiteral("stdata.db"),
         [](const QString& f) { WriteContents(f, RandomBytes(Contents(f).size(), 1)); },
         Fails::AtOpen, QStringLiteral("The file is not a table file, or it is damaged.")},
        {"truncated file", QStringLiteral("bdata.db"),
         [](const QString& f) { WriteContents(f, Contents(f).left(Contents(f).size() / 2)); },
         Fails::AtOpen, QStringLiteral("The table file is damaged.")},
        {"zero length", QStringLiteral("vahed.db"), [](const QString& f) { WriteContents(f, {}); },
         Fails::AtOpen, QStringLiteral("The table file is empty: it holds no table.")},
        {"middle page of random bytes", QStringLiteral("show.db"),
         [](const QString& f) {
             WriteContents(f, WithMiddlePage(Contents(f), RandomBytes(65536, 2)));
         },
         Fails::AtOpen, QStringLiteral("The table file is damaged.")},
        {"middle page of zeros", QStringLiteral("stdata.db"),
         [](const QString& f) {
             WriteContents(f, WithMiddlePage(Contents(f), QByteArray(65536, '\0')));
         },
         Fails::AtOpen, QStringLiteral("The table file is damaged.")},
    };

    const auto all = data::DefaultSchema::All();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempFolder caseFolder;
        SetUp();
        QHash<QString, Rows> before;
        for (const auto& [file, schema] : all)
            before[file] = Stored(file, schema);
        c.apply(c.file);
        const QByteArray faulty = Contents(c.file);

        // Start-up: every table opened by its own component; then a handler appends to each.
        std::vector<std::unique_ptr<db::TTable>> tables;
        int component = 0;
        for (const auto& [file, schema] : all) {
            auto& table = tables.emplace_back(
                std::make_unique<db::TTable>(QStringLiteral("Table%1").arg(++component), file));
            const QString openError = ErrorOf([&] { table->Open(); });
            if (file == c.file && c.where == Fails::AtOpen) {
                EXPECT_EQ(openError.section(u'\n', 0, 0), c.message) << openError.toStdString();
                EXPECT_TRUE(openError.contains(file)) << "the message names the file";
                continue;
            }
            EXPECT_EQ(openError, QString()) << file.toStdString();
            if (file == c.file && c.where == Fails::AtFirstScan) {
                const QString scanError = ErrorOf([&] { table->First(); });
                EXPECT_EQ(scanError.section(u'\n', 0, 0), c.message) << scanError.toStdString();
                EXPECT_TRUE(scanError.contains(file)) << "the message names the file";
            }
            const QList<Value> row = RowOf(schema, RowsPerTable);
            const QString appendError = ErrorOf([&] {
                table->Append();
                for (int f = 0; f < schema.fields.size(); ++f)
                    table->SetFieldValue(schema.fields[f].name, row[f]);
                table->Post();
            });
            if (file == c.file || !c.othersWritable) {
                EXPECT_FALSE(appendError.isEmpty()) << file.toStdString();
                if (file == c.file) {
                    EXPECT_EQ(appendError.section(u'\n', 0, 0), c.message);
                }
            } else {
                EXPECT_EQ(appendError, QString()) << file.toStdString();
                before[file] << row;
            }
            table->Close();
        }
        chmod(".", 0755);
        if (QFile::exists(c.file))
            chmod(c.file.toLocal8Bit().constData(), 0644);

        // The faulty file is left as it was found: the engine never writes over a damaged file.
        EXPECT_EQ(Contents(c.file), faulty);
        for (const auto& [file, schema] : all) {
            if (file == c.file && (c.where == Fails::AtOpen || c.where == Fails::AtFirstScan))
                continue;
            EXPECT_EQ(TableFixture::Query(file, QStringLiteral("PRAGMA integrity_check")),
                      (Rows{{Value(u"ok")}}))
                << file.toStdString();
            EXPECT_EQ(Stored(file, schema), before[file]) << file.toStdString();
        }
    }
}

// A lock held by another program past the busy timeout: at open when it holds the file for
// writing its changes, at the post when it holds only the right to write.
TEST_F(TableFault, ALockHeldByAnotherProgramGivesTheLockMessageAndLosesNoRow) {
    const struct {
        const char* begin;
        bool opens;
        QString message;
    } cases[] = {
        {"BEGIN EXCLUSIVE", false, QStringLiteral("The table file is locked by another program.")},
        {"BEGIN IMMEDIATE", true, QStringLiteral("The row could not be stored.")},
    };
    const auto all = data::DefaultSchema::All();
    const db::TableSchema student = data::DefaultSchema::Student();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.begin);
        QHash<QString, QByteArray> others;
        for (const auto& [file, schema] : all)
            others[file] = Contents(file);
        const Rows before = Stored(QStringLiteral("stdata.db"), student);

        reliability::LockHolder holder(QStringLiteral("stdata.db"), c.begin);
        db::TTable table(QStringLiteral("Table1"), QStringLiteral("stdata.db"));
        const QString error = ErrorOf([&] {
            table.Open();
            // The holder has deleted every row, uncommitted: no reader may see that.
            EXPECT_EQ(table.RowCount(), RowsPerTable);
            table.Append();
            table.SetFieldValue(u"code", Value(RowsPerTable * 10));
            table.Post();
        });
        EXPECT_EQ(error.section(u'\n', 0, 0), c.message) << error.toStdString();
        if (c.opens) {
            EXPECT_EQ(error.section(u'\n', 1, 1),
                      QStringLiteral("The table file is locked by another program."));
        }
        table.Close();
        holder.Release();

        EXPECT_EQ(Stored(QStringLiteral("stdata.db"), student), before);
        for (const auto& [file, schema] : all) {
            if (file != u"stdata.db") {
                EXPECT_EQ(Contents(file), others[file]) << file.toStdString();
            }
        }
    }
}

} // namespace
