// What a table file must be before its rows are served, beyond what SQLite refuses by itself: the
// length its header gives, a sound structure, nothing the program never makes. The sqlite3 shell
// is the oracle for what the files hold.

#include "db/files/TableFileCheck.h"

#include "data/DefaultSchema.h"
#include "db/Helpers.h"
#include "db/TTable.h"
#include "db/WriteTransaction.h"
#include "db/files/TableFile.h"
#include "db/files/TableFileSchema.h"
#include "support/FileContents.h"
#include "support/TableFixture.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

using db::Value;
using testsupport::Contents;
using testsupport::TableFixture;
using testsupport::WriteContents;

// What the sqlite3 shell prints for SQL on a file, opened for reading only unless told.
QString Shell(const QString& file, const QString& sql, bool readOnly = true) {
    QProcess shell;
    QStringList arguments{QStringLiteral("-batch")};
    if (readOnly)
        arguments << QStringLiteral("-readonly");
    else // SQLite 3.46's shell (Debian 13) guards the schema against the fixtures' changes
        arguments << QStringLiteral("-cmd") << QStringLiteral(".dbconfig defensive off");
    shell.start(QStringLiteral("sqlite3"), arguments << file << sql);
    EXPECT_TRUE(shell.waitForFinished(20000));
    QString output = QString::fromUtf8(shell.readAllStandardOutput());
    if (!readOnly) // the setting's own line
        output = output.section(u'\n', 1);
    return output.trimmed();
}

// An empty student table in place of the one there.
void NewStudentTable() {
    QFile::remove(QStringLiteral("stdata.db"));
    db::TableFileSchema::Create(data::DefaultSchema::Student(), QStringLiteral("stdata.db"));
}

// Waits until the shell has printed the word, which it prints after the statements before it.
void WaitFor(QProcess& shell, const QByteArray& word) {
    QByteArray out;
    while (!out.contains(word) && shell.waitForReadyRead(20000))
        out += shell.readAllStandardOutput();
    ASSERT_TRUE(out.contains(word)) << out.toStdString();
}

// Student rows made by SQLite itself, with first names of the given length.
void FillStudents(int rows, int nameLength = 20) {
    TableFixture::Exec(QStringLiteral("stdata.db"),
                       QStringLiteral("WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 "
                                      "FROM s WHERE n < %1) INSERT INTO stdata (code, lname, "
                                      "fname) SELECT n, 'L ' || n, printf('%.%2c', 'f') FROM s")
                           .arg(rows)
                           .arg(nameLength));
}

// The rows as the program serves them: every code in table order.
QList<int> Codes(db::TTable& table) {
    QList<int> codes;
    table.Open();
    for (table.First(); !table.Eof(); table.Next())
        codes << static_cast<int>(table.FieldValue(u"code").Integer());
    return codes;
}

class TableFileCheck : public testing::Test {
protected:
    void SetUp() override { TableFixture::CreateDefaultTables(); }

    static QString OpenError(const QString& file = QStringLiteral("stdata.db")) {
        db::TTable t(QStringLiteral("Table1"), file);
        return ErrorOf([&] {
            t.Open();
            t.First();
        });
    }

    testsupport::TempFolder folder_;
};

TEST_F(TableFileCheck, AFileCutInsideAnyPageIsRefusedAtEveryOpen) {
    for (const int students : {3, 2000, 20000}) {
        FillStudents(students);
        const QByteArray good = Contents(QStringLiteral("stdata.db"));
        // The shell's reading of the header: the length the file must have.
        const QStringList header = Shell(QStringLiteral("stdata.db"),
                                         QStringLiteral("PRAGMA page_count; PRAGMA page_size;"))
                                       .split(u'\n');
        ASSERT_EQ(header.size(), 2);
        const qint64 pageSize = header[1].toLongLong();
        ASSERT_EQ(header[0].toLongLong() * pageSize, good.size());
        for (const qint64 cut :
             {qint64(1), qint64(100), qint64(2048), qint64(4095), pageSize + 1}) {
            SCOPED_TRACE(
                QStringLiteral("%1 students, %2 bytes cut").arg(students).arg(cut).toStdString());
            const QByteArray cutFile = good.left(good.size() - cut);
            WriteContents(QStringLiteral("stdata.db"), cutFile);
            const QString error = OpenError();
            // A whole page missing, the file is one that SQLite refuses by itself.
            if (cut >= pageSize)
                EXPECT_TRUE(error.startsWith(u"The table file is damaged.\nSQLite: "));
            else
                EXPECT_EQ(
                    error.section(u'\n', 0, 1),
                    QStringLiteral("The table file is damaged.\nIts length is %1 bytes, where the "
                                   "%2 pages of %3 bytes that its header gives take %4 bytes.")
                        .arg(cutFile.size())
                        .arg(good.size() / pageSize)
                        .arg(pageSize)
                        .arg(good.size()));
            EXPECT_TRUE(
                error.endsWith(QDir::current().absoluteFilePath(QStringLiteral("stdata.db"))))
                << error.toStdString();
            // Refused again, and never written: the next confirm cannot make the damage lasting.
            EXPECT_EQ(OpenError(), error);
            EXPECT_EQ(Contents(QStringLiteral("stdata.db")), cutFile);
        }
        // Cut behind the back of a component open on the whole file: its next scan refuses it.
        WriteContents(QStringLiteral("stdata.db"), good);
        db::TTable open(QStringLiteral("Table2"), QStringLiteral("stdata.db"));
        EXPECT_EQ(Codes(open).size(), students);
        WriteContents(QStringLiteral("stdata.db"), good.left(good.size() - 100));
        EXPECT_TRUE(ErrorOf([&] { open.First(); }).startsWith(u"The table file is damaged.\n"));
        NewStudentTable();
    }
}

TEST_F(TableFileCheck, AHotJournalIsRolledBackAndAWalFoldedInBeforeTheLengthIsChecked) {
    FillStudents(50);
    // A writer killed in the middle of a transaction that grew the file: the new pages are in the
    // file already (the cache is too small to hold them), its journal is hot.
    QProcess writer;
    writer.start(QStringLiteral("sqlite3"),
                 {QStringLiteral("-batch"), QStringLiteral("stdata.db")});
    ASSERT_TRUE(writer.waitForStarted());
    const qint64 before = QFileInfo(QStringLiteral("stdata.db")).size();
    writer.write("PRAGMA cache_size=2;\nBEGIN;\nWITH RECURSIVE s(n) AS (SELECT 1000 UNION ALL "
                 "SELECT n + 1 FROM s WHERE n < 6000) INSERT INTO stdata (code, lname) SELECT n, "
                 "printf('%.200c', 'x') FROM s;\nSELECT 'held';\n");
    WaitFor(writer, "held");
    writer.kill();
    writer.waitForFinished();
    ASSERT_TRUE(QFile::exists(QStringLiteral("stdata.db-journal")));
    ASSERT_GT(QFileInfo(QStringLiteral("stdata.db")).size(), before);

    db::TTable table(QStringLiteral("Table1"), QStringLiteral("stdata.db"));
    QList<int> fifty;
    for (int code = 1; code <= 50; ++code)
        fifty << code;
    EXPECT_EQ(Codes(table), fifty);
    table.Close();
    EXPECT_EQ(QFileInfo(QStringLiteral("stdata.db")).size(), before);

    // A WAL with commits that were never checkpointed: folded into the file, and served.
    NewStudentTable();
    QProcess walWriter;
    walWriter.start(QStringLiteral("sqlite3"),
                    {QStringLiteral("-batch"), QStringLiteral("stdata.db")});
    ASSERT_TRUE(walWriter.waitForStarted());
    walWriter.write("PRAGMA journal_mode=WAL;\nPRAGMA wal_autocheckpoint=0;\nWITH RECURSIVE s(n) "
                    "AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < 3000) INSERT INTO stdata "
                    "(code, lname) SELECT n, printf('%.100c', 'x') FROM s;\nSELECT 'held';\n");
    WaitFor(walWriter, "held");
    walWriter.kill();
    walWriter.waitForFinished();
    ASSERT_GT(QFileInfo(QStringLiteral("stdata.db-wal")).size(), 0);
    EXPECT_EQ(Codes(table).size(), 3000);
    table.Close();
    EXPECT_FALSE(QFile::exists(QStringLiteral("stdata.db-wal")));
    EXPECT_EQ(Shell(QStringLiteral("stdata.db"), QStringLiteral("PRAGMA quick_check; SELECT "
                                                                "count(*) FROM stdata;")),
              QStringLiteral("ok\n3000"));
}

// A file whose rows all read well but whose user-added index has a page of zeros: only the
// structure check finds it.
QByteArray WithDamagedIndex(int students, int nameLength) {
    FillStudents(students, nameLength);
    TableFixture::Exec(QStringLiteral("stdata.db"),
                       QStringLiteral("CREATE INDEX by_last_name ON stdata (lname)"));
    const qint64 root = Shell(QStringLiteral("stdata.db"),
                              QStringLiteral("SELECT rootpage FROM sqlite_schema WHERE name = "
                                             "'by_last_name'"))
                            .toLongLong();
    QByteArray bytes = Contents(QStringLiteral("stdata.db"));
    const int pageSize =
        (static_cast<unsigned char>(bytes[16]) << 8) | static_cast<unsigned char>(bytes[17]);
    bytes.replace((root - 1) * pageSize, pageSize, QByteArray(pageSize, '\0'));
    WriteContents(QStringLiteral("stdata.db"), bytes);
    // The oracle: every row still reads; the shell's own check finds the damage.
    EXPECT_EQ(Shell(QStringLiteral("stdata.db"),
                    QStringLiteral("SELECT count(*) FROM stdata NOT INDEXED")),
              QString::number(students));
    EXPECT_NE(Shell(QStringLiteral("stdata.db"), QStringLiteral("PRAGMA quick_check")),
              QStringLiteral("ok"));
    return bytes;
}

TEST_F(TableFileCheck, DamageOnlyTheStructureCheckFindsIsNeverServed) {
    const auto expectDamaged = [](const QString& error) {
        EXPECT_TRUE(error.startsWith(u"The table file is damaged.\nSQLite: "))
            << error.toStdString();
        EXPECT_TRUE(error.endsWith(QDir::current().absoluteFilePath(QStringLiteral("stdata.db"))))
            << error.toStdString();
    };
    // A small file is checked as it is opened: at start-up, the damaged-file box.
    {
        const QByteArray damaged = WithDamagedIndex(2000, 20);
        db::TTable t(QStringLiteral("Table1"), QStringLiteral("stdata.db"));
        expectDamaged(ErrorOf([&] { t.Open(); }));
        EXPECT_FALSE(t.Active());
        EXPECT_EQ(Contents(QStringLiteral("stdata.db")), damaged);
    }
    // A larger one beside its first read: the open goes on, and no scan or write ever gets past
    // the check's failure, though a reread of the rows would succeed.
    NewStudentTable();
    const QByteArray damaged = WithDamagedIndex(3000, 1500);
    ASSERT_GT(damaged.size(), db::TableFileCheck::CheckedAtOpen);
    db::TTable t(QStringLiteral("Table1"), QStringLiteral("stdata.db"));
    EXPECT_EQ(ErrorOf([&] { t.Open(); }), QString());
    const QString error = ErrorOf([&] { t.First(); });
    expectDamaged(error);
    EXPECT_EQ(ErrorOf([&] { t.First(); }), error);
    EXPECT_EQ(ErrorOf([&] {
                  t.Append();
                  t.SetFieldValue(u"code", Value(1));
                  t.Post();
              }),
              error);
    db::TTable other(QStringLiteral("Table2"), QStringLiteral("stdata.db"));
    EXPECT_EQ(ErrorOf([&] { Codes(other); }), error);
    EXPECT_EQ(Contents(QStringLiteral("stdata.db")), damaged);
}

TEST_F(TableFileCheck, WhatTheProgramNeverMakesIsRefusedNamingItAndAUsersIndexIsAllowed) {
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("stdata.db"));
    const struct {
        const char* name;
        const char* sql;
        const char* message; // empty: opens, and a row is stored
    } cases[] = {
        {"trigger on the table",
         "CREATE TRIGGER keep_one AFTER INSERT ON stdata BEGIN DELETE FROM stdata WHERE rowid <> "
         "NEW.rowid; END",
         "The table file holds a trigger, which the program never makes: it would run at every "
         "row stored.\nTrigger: \"keep_one\" on \"stdata\""},
        {"trigger on another table",
         "CREATE TABLE log (x); CREATE TRIGGER note AFTER INSERT ON log BEGIN SELECT 1; END",
         "The table file holds a trigger, which the program never makes: it would run at every "
         "row stored.\nTrigger: \"note\" on \"log\""},
        {"view in the table's place",
         "ALTER TABLE stdata RENAME TO real_rows; CREATE VIEW stdata AS SELECT * FROM real_rows",
         "The table file holds a view named \"stdata\" where its table should be: the program "
         "reads and writes only a table."},
        {"virtual table in the table's place",
         "DROP TABLE stdata; CREATE VIRTUAL TABLE stdata USING fts5(code, fname, lname)",
         "The table file holds a virtual table named \"stdata\" where its table should be: the "
         "program reads and writes only a table."},
        {"collation the program lacks",
         "CREATE INDEX by_name ON stdata (lname COLLATE NOCASE); PRAGMA writable_schema = ON; "
         "UPDATE sqlite_schema SET sql = replace(sql, 'NOCASE', 'persian') WHERE name = "
         "'by_name'",
         "The table file uses a collation that the program does not have: persian."},
        {"function the program lacks",
         "PRAGMA writable_schema = ON; UPDATE sqlite_schema SET sql = replace(sql, 'INTEGER,', "
         "'INTEGER CHECK (persian_digits(1)),') WHERE name = 'stdata'",
         "The table file uses a function that the program does not have: persian_digits."},
        {"index a user added", "CREATE INDEX by_last_name ON stdata (lname, fname)", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NewStudentTable();
        FillStudents(2);
        Shell(QStringLiteral("stdata.db"), QString::fromUtf8(c.sql), false);
        const QByteArray before = Contents(QStringLiteral("stdata.db"));
        db::TTable t(QStringLiteral("Table1"), QStringLiteral("stdata.db"));
        const QString error = ErrorOf([&] {
            t.Open();
            t.Append();
            t.SetFieldValue(u"code", Value(3));
            t.Post();
        });
        if (*c.message == '\0') {
            EXPECT_EQ(error, QString());
            EXPECT_EQ(Shell(QStringLiteral("stdata.db"),
                            QStringLiteral("SELECT count(*) FROM stdata; PRAGMA quick_check;")),
                      QStringLiteral("3\nok"));
            continue;
        }
        EXPECT_TRUE(error.startsWith(QString::fromUtf8(c.message))) << error.toStdString();
        EXPECT_TRUE(error.endsWith(QStringLiteral("File: ") + path)) << error.toStdString();
        EXPECT_EQ(Contents(QStringLiteral("stdata.db")), before) << "the file was written";
    }
}

} // namespace
