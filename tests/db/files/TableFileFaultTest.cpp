#include "data/DefaultSchema.h"
#include "db/Helpers.h"
#include "db/Snapshot.h"
#include "db/TTable.h"
#include "db/WriteTransaction.h"
#include "db/files/SnapshotRead.h"
#include "support/FileContents.h"
#include "support/TableFixture.h"
#include "support/TempFolder.h"
#include "support/WithoutBlocking.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <atomic>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

using db::Value;
using testsupport::TableFixture;
using testsupport::WriteContents;

class TableFileFault : public testing::Test {
protected:
    void SetUp() override { TableFixture::CreateDefaultTables(); }

    QString OpenError(const QString& file) {
        db::TTable t(QStringLiteral("Table1"), file);
        return ErrorOf([&] { t.Open(); });
    }

    testsupport::TempFolder folder_;
};

TEST_F(TableFileFault, AMissingFileIsAnErrorNamingItAndIsNeverCreated) {
    const QString error = OpenError(QStringLiteral("nosuch.db"));
    EXPECT_TRUE(error.startsWith(u"The table file does not exist.\n")) << error.toStdString();
    EXPECT_TRUE(error.endsWith(u"nosuch.db"));
    EXPECT_FALSE(QFile::exists(QStringLiteral("nosuch.db")));
}

TEST_F(TableFileFault, AFileInAFolderThatMayNotBeSearchedSaysSoAndIsNotCalledMissing) {
    if (geteuid() == 0)
        GTEST_SKIP() << "the superuser searches any folder";
    ASSERT_TRUE(QDir().mkdir(QStringLiteral("locked")));
    TableFixture::Exec(QStringLiteral("locked/stdata.db"),
                       QStringLiteral("CREATE TABLE stdata (code INTEGER)"));
    ASSERT_EQ(chmod("locked", 0600), 0);
    const QString error = OpenError(QStringLiteral("locked/stdata.db"));
    chmod("locked", 0700);
    EXPECT_EQ(error,
              QStringLiteral("The table file cannot be reached: the folder %1 may not be "
                             "searched.\nFile: %2")
                  .arg(QDir::current().absoluteFilePath(QStringLiteral("locked")),
                       QDir::current().absoluteFilePath(QStringLiteral("locked/stdata.db"))));
}

TEST_F(TableFileFault, DamagedFilesEachGiveTheirError) {
    const struct {
        QByteArray bytes;
        const char16_t* first;
    } cases[] = {
        {QByteArray(), u"The table file is empty: it holds no table."},
        {QByteArray(4096, 'x'), u"The file is not a table file, or it is damaged."},
        {QByteArrayLiteral("SQLite format 3").append('\0').append(QByteArray(200, '\x7f')),
         u"The table file is damaged."},
    };
    for (const auto& c : cases) {
        WriteContents(QStringLiteral("bad.db"), c.bytes);
        const QString error = OpenError(QStringLiteral("bad.db"));
        EXPECT_TRUE(error.startsWith(QString::fromUtf16(c.first))) << error.toStdString();
        EXPECT_TRUE(error.contains(u"bad.db")) << error.toStdString();
    }
}

// Puts something that is not a regular file where a table file is expected.
class NotAFile {
public:
    enum class Kind { Fifo, Socket, Folder, Device };

    NotAFile(Kind kind, const QString& file) : file_(file) {
        QFile::remove(file);
        const QByteArray path = QFile::encodeName(file);
        switch (kind) {
        case Kind::Fifo:
            EXPECT_EQ(mkfifo(path.constData(), 0644), 0);
            break;
        case Kind::Socket: {
            socket_ = socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::strncpy(address.sun_path, path.constData(), sizeof address.sun_path - 1);
            EXPECT_EQ(bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
            EXPECT_EQ(listen(socket_, 1), 0);
            break;
        }
        case Kind::Folder:
            EXPECT_TRUE(QDir().mkdir(file));
            break;
        case Kind::Device:
            // A character device that never ends, reached through a link: making a device node
            // of its own would need root.
            EXPECT_EQ(symlink("/dev/zero", path.constData()), 0);
            break;
        }
    }
    ~NotAFile() {
        if (socket_ >= 0)
            close(socket_);
        QDir().rmdir(file_);
        QFile::remove(file_);
    }
    NotAFile(const NotAFile&) = delete;
    NotAFile& operator=(const NotAFile&) = delete;

private:
    QString file_;
    int socket_ = -1;
};

using testsupport::ErrorWithoutBlocking;

TEST_F(TableFileFault, WhatIsNotARegularFileIsRefusedAsDamagedAtOnceAtOpenAndBeforeAnAppend) {
    using Kind = NotAFile::Kind;
    const struct {
        const char* name;
        Kind kind;
    } cases[] = {{"FIFO", Kind::Fifo},
                 {"socket", Kind::Socket},
                 {"folder", Kind::Folder},
                 {"device", Kind::Device}};
    TableFixture::Insert(QStringLiteral("stdata.db"), QStringLiteral("stdata"),
                         {{Value(1), Value(u"a"), Value(u"A"), Value(), Value()}});
    const QByteArray good = [] {
        QFile f(QStringLiteral("stdata.db"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    const auto expectDamaged = [](const QString& error) {
        EXPECT_EQ(error.section(u'\n', 0, 0),
                  QStringLiteral("The file is not a table file, or it is damaged."))
            << error.toStdString();
        EXPECT_TRUE(error.endsWith(QDir::current().absoluteFilePath(QStringLiteral("stdata.db"))))
            << error.toStdString();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // At the first open, as at start-up.
        {
            const NotAFile thing(c.kind, QStringLiteral("stdata.db"));
            db::TTable t(QStringLiteral("Table1"), QStringLiteral("stdata.db"));
            expectDamaged(ErrorWithoutBlocking(QStringLiteral("stdata.db"), [&] { t.Open(); }));
            EXPECT_FALSE(t.Active());
        }
        // Put in place of a file that a component holds open, as before a confirm's append; once
        // the real file is back, the same component appends.
        WriteContents(QStringLiteral("stdata.db"), good);
        db::TTable t(QStringLiteral("Table1"), QStringLiteral("stdata.db"));
        t.Open();
        {
            const NotAFile thing(c.kind, QStringLiteral("stdata.db"));
            expectDamaged(ErrorWithoutBlocking(QStringLiteral("stdata.db"), [&] { t.Append(); }));
        }
        WriteContents(QStringLiteral("stdata.db"), good);
        EXPECT_EQ(ErrorOf([&] {
                      t.Append();
                      t.SetFieldValue(u"code", Value(2));
                      t.Post();
                  }),
                  QString());
        t.Close();
        EXPECT_EQ(TableFixture::Query(QStringLiteral("stdata.db"),
                                      QStringLiteral("SELECT code FROM stdata ORDER BY rowid")),
                  (QList<QList<Value>>{{Value(1)}, {Value(2)}}));
        WriteContents(QStringLiteral("stdata.db"), good);
    }
}

TEST_F(TableFileFault, AReadInTheBackgroundOfWhatIsNoLongerTheFileOpenedReadsNothingAtOnce) {
    TableFixture::Insert(QStringLiteral("stdata.db"), QStringLiteral("stdata"),
                         {{Value(1), Value(u"a"), Value(u"A"), Value(), Value()}});
    const auto readOf = [](const QString& file) {
        struct stat st{};
        EXPECT_EQ(stat(QFile::encodeName(file).constData(), &st), 0);
        db::SnapshotRead::Source source;
        source.file = {QDir::current().absoluteFilePath(file),
                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_EXRESCODE | SQLITE_OPEN_NOMUTEX, 2000,
                       st.st_dev, st.st_ino};
        source.select = QStringLiteral("SELECT code FROM stdata ORDER BY rowid");
        source.columns = 1;
        return source;
    };
    // The file itself is read.
    {
        db::SnapshotRead read(readOf(QStringLiteral("stdata.db")));
        const auto rows = read.Take();
        ASSERT_NE(rows, nullptr);
        EXPECT_EQ(rows->Rows(), 1);
    }
    // A FIFO at the path, even the very one noted as opened, would block SQLite's open (of a file
    // that can only be read) or its first read for good.
    for (const int access : {SQLITE_OPEN_READONLY, SQLITE_OPEN_READWRITE}) {
        SCOPED_TRACE(access == SQLITE_OPEN_READONLY ? "read only" : "read and write");
        const NotAFile fifo(NotAFile::Kind::Fifo, QStringLiteral("fifo.db"));
        db::SnapshotRead::Source source = readOf(QStringLiteral("fifo.db"));
        source.file.openFlags = access | SQLITE_OPEN_EXRESCODE | SQLITE_OPEN_NOMUTEX;
        std::shared_ptr<db::Snapshot> rows;
        const QString error = ErrorWithoutBlocking(QStringLiteral("fifo.db"), [&] {
            db::SnapshotRead read(source);
            rows = read.Take();
        });
        EXPECT_EQ(error, QString());
        EXPECT_EQ(rows, nullptr);
    }
    // Another file put in its place, or none.
    const db::SnapshotRead::Source source = readOf(QStringLiteral("stdata.db"));
    ASSERT_TRUE(QFile::rename(QStringLiteral("stdata.db"), QStringLiteral("old.db")));
    for (const bool replaced : {true, false}) {
        SCOPED_TRACE(replaced ? "replaced" : "removed");
        if (replaced) {
            ASSERT_TRUE(QFile::copy(QStringLiteral("old.db"), QStringLiteral("stdata.db")));
        } else {
            ASSERT_TRUE(QFile::remove(QStringLiteral("stdata.db")));
        }
        db::SnapshotRead read(source);
        EXPECT_EQ(read.Take(), nullptr);
    }
}

// The thread that waits for a read takes it over at the row the read's thread has come to: the
// rows it then holds are every row in table order, and a page that cannot be read fails it with
// the message of a read left to its thread, never with part of the rows.
TEST_F(TableFileFault, AReadTakenOverPartWayHoldsEveryRowOrFailsAsTheThreadsReadDoes) {
    constexpr int rows = 200'000;
    QProcess fill;
    fill.start(QStringLiteral("sqlite3"),
               {QStringLiteral("stdata.db"),
                QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                               "WHERE i < %1) INSERT INTO stdata (code, fname, lname) SELECT i, "
                               "'first ' || i, 'last name ' || (i % 977) FROM n;")
                    .arg(rows)});
    ASSERT_TRUE(fill.waitForFinished(60'000));
    ASSERT_EQ(fill.exitCode(), 0) << fill.readAllStandardError().toStdString();
    struct stat st{};
    ASSERT_EQ(stat("stdata.db", &st), 0);
    db::SnapshotRead::Source source;
    source.file = {QDir::current().absoluteFilePath(QStringLiteral("stdata.db")),
                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_EXRESCODE | SQLITE_OPEN_NOMUTEX, 2000,
                   st.st_dev, st.st_ino};
    source.select = QStringLiteral("SELECT code, lname FROM stdata ORDER BY rowid");
    source.count = QStringLiteral("SELECT count(*) FROM stdata");
    source.columns = 2;
    // Taken at once (the thread has read a part at most), or once the thread has ended.
    const auto read = [&source](bool atOnce) {
        db::SnapshotRead reading(source);
        while (!atOnce && !reading.Ended())
            std::this_thread::yield();
        std::shared_ptr<db::Snapshot> taken;
        const QString error = ErrorOf([&] { taken = reading.Take(); });
        return std::pair{taken, error};
    };

    for (const bool atOnce : {true, false}) {
        SCOPED_TRACE(atOnce ? "at once" : "after the thread");
        const auto [taken, error] = read(atOnce);
        ASSERT_EQ(error, QString());
        ASSERT_NE(taken, nullptr);
        ASSERT_EQ(taken->Rows(), rows);
        for (qsizetype r = 0; r < rows; ++r) {
            ASSERT_EQ(taken->At(r, 0).Integer(), r + 1) << r;
            ASSERT_EQ(taken->At(r, 1).Text(), QStringLiteral("last name %1").arg((r + 1) % 977));
        }
    }

    // A leaf page three quarters in, overwritten.
    {
        QFile f(QStringLiteral("stdata.db"));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.seek(f.size() / 4 * 3 / 4096 * 4096));
        ASSERT_EQ(f.write(QByteArray(4096, '\xff')), 4096);
    }
    const QString threads = read(false).second;
    EXPECT_TRUE(threads.contains(QStringLiteral("malformed")) ||
                threads.contains(QStringLiteral("damaged")))
        << threads.toStdString();
    const auto [taken, error] = read(true);
    EXPECT_EQ(error, threads);
    EXPECT_EQ(taken, nullptr);
}

TEST_F(TableFileFault, ATruncatedTableFileFailsAtOpenOrScanAndNeverServesHalfTheRows) {
    db::TTable writer(QStringLiteral("Table1"), QStringLiteral("stdata.db"));
    {
        // One commit for them all: a durable commit a row would make the fixture the test's
        // slowest part.
        db::WriteTransaction write(writer);
        for (int i = 0; i < 2000; ++i) {
            writer.Append();
            writer.SetFieldValue(u"code", Value(i));
            writer.SetFieldValue(u"lname",
                                 QStringLiteral("name %1 with some length to fill pages").arg(i));
            writer.Post();
        }
        write.Commit();
    }
    writer.Close();
    QFile f(QStringLiteral("stdata.db"));
    ASSERT_TRUE(f.resize(f.size() / 2));
    db::TTable t(QStringLiteral("Table1"), QStringLiteral("stdata.db"));
    const QString error = ErrorOf([&] {
        t.Open();
        t.First();
    });
    EXPECT_TRUE(error.startsWith(u"The table file is damaged.")) << error.toStdString();
}

TEST_F(TableFileFault, AParadoxTableNamesTheImportCommand) {
    // An old office's table where a table file is expected.
    QFile::remove(QStringLiteral("stdata.db"));
    ASSERT_TRUE(
        QFile::copy(QStringLiteral(UNITSEL_SOURCE_DIR "/tests/fixtures/paradox/office/stdata.db"),
                    QStringLiteral("stdata.db")));
    const QString error = OpenError(QStringLiteral("stdata.db"));
    EXPECT_TRUE(error.contains(u"Paradox")) << error.toStdString();
    EXPECT_TRUE(error.contains(u"tabletool import")) << error.toStdString();
}

TEST_F(TableFileFault, AReadOnlyFileOrFolderOpensForReadingAndTheAppendFails) {
    TableFixture::Insert(QStringLiteral("stdata.db"), QStringLiteral("stdata"),
                         {{Value(1), Value(u"a"), Value(u"A"), Value(), Value()}});
    // Root may write anything; the engine must still go by the file's and folder's permissions.
    const struct {
        bool file, folder;
    } marks[] = {{true, false}, {false, true}, {true, true}};
    for (const auto& m : marks) {
        SCOPED_TRACE(m.file ? (m.folder ? "file and folder" : "file") : "folder");
        if (m.file) {
            ASSERT_EQ(chmod("stdata.db", 0444), 0);
        }
        if (m.folder) {
            ASSERT_EQ(chmod(".", 0555), 0);
        }
        db::TTable t(QStringLiteral("Table2"), QStringLiteral("stdata.db"));
        t.Open();
        EXPECT_TRUE(t.ReadOnly());
        t.First();
        EXPECT_EQ(t.FieldValue(u"code"), Value(1));
        EXPECT_EQ(ErrorOf([&] { t.Append(); }),
                  QStringLiteral("Table2: Cannot modify a read-only dataset"));
        t.Close();
        chmod(".", 0755);
        chmod("stdata.db", 0644);
    }
}

TEST_F(TableFileFault, EmptyingAReadOnlyTableIsRefusedAndKeepsItsRows) {
    TableFixture::Insert(
        QStringLiteral("show.db"), QStringLiteral("show"),
        {{Value(1), Value(u"a"), Value(u"A"), Value(), Value(), Value(), Value()}});
    ASSERT_EQ(chmod("show.db", 0444), 0);
    for (const bool open : {false, true}) {
        db::TTable t(QStringLiteral("Table4"), QStringLiteral("show.db"));
        if (open)
            t.Open();
        EXPECT_EQ(ErrorOf([&] { t.EmptyTable(); }),
                  QStringLiteral("Table4: Cannot modify a read-only dataset"));
        EXPECT_EQ(t.Active(), open);
        t.Open();
        t.First();
        EXPECT_EQ(t.FieldValue(u"code"), Value(1));
    }
    chmod("show.db", 0644);
    EXPECT_EQ(
        TableFixture::Query(QStringLiteral("show.db"), QStringLiteral("SELECT code FROM show"))
            .size(),
        1);
}

TEST_F(TableFileFault, AFileLockedByAnotherProgramGivesTheLockErrorAndChangesNothing) {
    // Another process holds a write transaction past our busy timeout.
    QProcess holder;
    holder.start(QStringLiteral("sqlite3"), {QStringLiteral("stdata.db")});
    ASSERT_TRUE(holder.waitForStarted());
    holder.write(".timeout 5000\nBEGIN EXCLUSIVE;\nINSERT INTO stdata (code) VALUES (99);\nSELECT "
                 "'held';\n");
    ASSERT_TRUE(holder.waitForReadyRead(5000));
    const QString error = OpenError(QStringLiteral("stdata.db"));
    EXPECT_TRUE(error.startsWith(u"The table file is locked by another program."))
        << error.toStdString();
    holder.write("ROLLBACK;\n.quit\n");
    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(5000));
    db::TTable t(QStringLiteral("Table1"), QStringLiteral("stdata.db"));
    t.Open();
    t.First();
    EXPECT_TRUE(t.Eof());
}

// A lock taken by another program right after the open holds the rows' first read off, and the
// write meets it; once the lock is gone the next write stores, as it would had the read been made
// before the lock. The lock is taken as soon as the table is open, before the read, which runs
// below the window's thread; where the read is under way already the round is made again.
TEST_F(TableFileFault, ALockThatHeldTheFirstReadOffNoLongerRefusesAWriteOnceItIsGone) {
    TableFixture::Insert(QStringLiteral("stdata.db"), QStringLiteral("stdata"),
                         {{Value(1), Value(u"a"), Value(u"A"), Value(), Value()}});
    using Connection = std::unique_ptr<sqlite3, int (*)(sqlite3*)>;
    bool locked = false;
    for (int round = 0; round < 100 && !locked; ++round) {
        db::TTable t(QStringLiteral("Table1"), QStringLiteral("stdata.db"));
        t.Open();
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open("stdata.db", &raw), SQLITE_OK);
        const Connection other(raw, sqlite3_close);
        locked =
            sqlite3_exec(other.get(), "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
        if (!locked)
            continue;
        EXPECT_TRUE(ErrorOf([&] {
                        db::WriteTransaction write(t);
                    }).startsWith(u"The table file is locked by another program."));
        ASSERT_EQ(sqlite3_exec(other.get(), "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);

        EXPECT_EQ(ErrorOf([&] {
                      db::WriteTransaction write(t);
                      t.Append();
                      t.SetFieldValue(u"code", Value(2));
                      t.Post();
                      write.Commit();
                  }),
                  QString());
        t.Close();
    }
    ASSERT_TRUE(locked) << "the first read always came before the lock";
    EXPECT_EQ(TableFixture::Query(QStringLiteral("stdata.db"),
                                  QStringLiteral("SELECT code FROM stdata ORDER BY rowid")),
              (QList<QList<Value>>{{Value(1)}, {Value(2)}}));
}

// The tests' own reading and writing of a table file's bytes, while a connection of this process
// reads the file: closing a descriptor of a file ends every POSIX lock the process holds on it,
// SQLite's among them. Another program must still find the file read, and be refused its
// exclusive lock at once (the sqlite3 shell, waiting for nothing, is the judge).
TEST_F(TableFileFault, ReadingOrWritingTheBytesLeavesTheLocksOfAReadUnderWay) {
    TableFixture::Insert(QStringLiteral("stdata.db"), QStringLiteral("stdata"),
                         {{1, u"a", u"b", 1390, 1}, {2, u"c", u"d", 1390, 2}});
    const struct {
        const char* what;
        std::function<void()> touch;
    } cases[] = {
        {"read", [] { testsupport::Contents(QStringLiteral("stdata.db")); }},
        {"written over with the same bytes",
         [] {
             WriteContents(QStringLiteral("stdata.db"),
                           testsupport::Contents(QStringLiteral("stdata.db")));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open_v2("stdata.db", &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        const std::unique_ptr<sqlite3, int (*)(sqlite3*)> reader(raw, sqlite3_close_v2);
        sqlite3_stmt* statement = nullptr;
        ASSERT_EQ(
            sqlite3_prepare_v2(reader.get(), "SELECT code FROM stdata", -1, &statement, nullptr),
            SQLITE_OK);
        const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> read(statement,
                                                                         sqlite3_finalize);
        ASSERT_EQ(sqlite3_step(read.get()), SQLITE_ROW); // the read is under way

        c.touch();
        QProcess other;
        other.start(QStringLiteral("sqlite3"), {QStringLiteral("stdata.db")});
        other.write(".bail on\nBEGIN EXCLUSIVE;\nSELECT 'held';\n");
        other.closeWriteChannel();
        ASSERT_TRUE(other.waitForFinished(20000));
        EXPECT_FALSE(other.readAllStandardOutput().contains("held"));
        EXPECT_TRUE(other.readAllStandardError().contains("database is locked"));
        EXPECT_EQ(sqlite3_step(read.get()), SQLITE_ROW);
    }
}

} // namespace
