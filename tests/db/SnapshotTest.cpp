// The rows that the engine keeps in memory for each table file: they must always be the rows the
// file holds, whoever wrote them, and a scan must never see a mixture of two states of the file.

#include "db/Snapshot.h"

#include "Helpers.h"
#include "data/Scan.h"
#include "data/Variants.h"
#include "db/SnapshotColumn.h"
#include "db/TTable.h"
#include "db/TextPoolRef.h"
#include "db/WriteTransaction.h"
#include "db/files/TableFile.h"
#include "db/files/TableFileCheck.h"
#include "support/FileContents.h"
#include "support/HeapPeak.h"
#include "support/TableFixture.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using db::Value;
using testsupport::Contents;
using testsupport::TableFixture;
using Rows = QList<QList<Value>>;

// Every row as a component reads it, each field by name.
Rows ScanAll(db::TTable& table, const QStringList& fields) {
    Rows rows;
    data::Scan(table, [&] {
        QList<Value> row;
        for (const QString& field : fields)
            row << table.FieldValue(field);
        rows << row;
    });
    return rows;
}

QStringList LastNames(db::TTable& table) {
    QStringList names;
    data::Walk(table, [&] { names << data::VarToStr(table.FieldValue(u"lname")); });
    return names;
}

// SQL run by another program on a table file; committed once this returns. Like the program, it
// waits a while for a lock that a reader holds.
void InAnotherProcess(const QString& file, const QString& sql) {
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"),
                 {QStringLiteral("-cmd"), QStringLiteral(".timeout 5000"), file, sql});
    ASSERT_TRUE(sqlite.waitForFinished(10000));
    ASSERT_EQ(sqlite.exitCode(), 0) << sqlite.readAllStandardError().toStdString();
}

// Writes a table file over in place, as a program would that changes it, with its change counter
// moved on so that every connection knows that the file changed.
void WriteAsChanged(const QString& file, QByteArray bytes, int counterStep) {
    quint32 counter = 0;
    for (int i = 24; i < 28; ++i)
        counter = counter << 8 | static_cast<unsigned char>(bytes[i]);
    counter += static_cast<quint32>(counterStep);
    for (int i = 27; i >= 24; --i, counter >>= 8)
        bytes[i] = static_cast<char>(counter & 0xff);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Moves the file's time of change on, as another program's write would: the next open of a
// component reads the file afresh, its rows in the background.
void Touch(const QString& file, long seconds) {
    struct stat st{};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    const timespec times[2] = {st.st_atim, {st.st_mtim.tv_sec + seconds, st.st_mtim.tv_nsec}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0), 0);
}

// Whether the file's rows, read in the background since it was opened, are still to be taken.
bool RowsPending(const QString& file) {
    return db::TableFile::Acquire(file)->RowsPending();
}

// Student rows made by SQLite itself: code n, last name "L n".
void FillStudents(int rows) {
    TableFixture::Exec(QStringLiteral("stdata.db"),
                       QStringLiteral("WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 "
                                      "FROM s WHERE n < %1) INSERT INTO stdata (code, lname) "
                                      "SELECT n, 'L ' || n FROM s")
                           .arg(rows));
}

class SnapshotTest : public testing::Test {
protected:
    void SetUp() override { TableFixture::CreateDefaultTables(); }

    static void AddStudent(db::TTable& t, int code, const QString& last) {
        t.Open();
        t.Append();
        t.SetFieldValue(u"code", Value(code));
        t.SetFieldValue(u"lname", last);
        t.Post();
        t.Close();
    }

    testsupport::TempFolder folder_;
};

TEST_F(SnapshotTest, HoldsExactlyWhatTheFileHoldsAfterTheLoadOwnAppendsAndAReload) {
    TableFixture::Exec(QStringLiteral("mixed.db"),
                       QStringLiteral("CREATE TABLE mixed (n INTEGER, t TEXT, r REAL, v TEXT)"));
    const QString longText(70'000, u'x'); // more than one block of appended texts
    // Column n mixes kinds from the start; r and t hold one kind until the appends bring others.
    TableFixture::Insert(QStringLiteral("mixed.db"), QStringLiteral("mixed"),
                         {{Value(1), Value(u""), Value(1.5), Value(u"a")},
                          {Value(), Value(u"علی"), Value(-0.25), Value()},
                          {Value(u"n12"), Value(u"😀 ab"), Value(1e300), Value(u"مریم")},
                          {Value(std::int64_t{1} << 40), Value(longText), Value(2), Value(u"")}});
    const QStringList fields{QStringLiteral("n"), QStringLiteral("t"), QStringLiteral("r"),
                             QStringLiteral("v")};
    const auto stored = [] {
        return TableFixture::Query(QStringLiteral("mixed.db"),
                                   QStringLiteral("SELECT n, t, r, v FROM mixed ORDER BY rowid"));
    };
    db::TTable t(QStringLiteral("Table1"), QStringLiteral("mixed.db"));
    ASSERT_EQ(ScanAll(t, fields), stored());

    // Texts read now must stay whole while the snapshot grows and when it is replaced.
    t.Open();
    t.Next();
    const Value persian = t.FieldValue(u"t");
    t.Next();
    t.Next();
    const Value longOne = t.FieldValue(u"t");
    t.Close();

    for (int i = 0; i < 300; ++i) {
        t.Open();
        t.Append();
        if (i % 7 != 0)
            t.SetFieldValue(u"n", Value(i));
        if (i % 5 != 0)
            t.SetFieldValue(u"t", i == 150 ? longText : QString(i % 40 * 9, QChar(u'ا' + i % 20)));
        if (i % 3 != 0)
            t.SetFieldValue(u"r", Value(i / 3.0));
        t.SetFieldValue(u"v", QStringLiteral("v%1").arg(i));
        t.Post();
        t.Close();
    }
    EXPECT_EQ(ScanAll(t, fields), stored());

    InAnotherProcess(QStringLiteral("mixed.db"),
                     QStringLiteral("INSERT INTO mixed VALUES (7, 'outside', NULL, 'w')"));
    EXPECT_EQ(ScanAll(t, fields), stored());
    EXPECT_EQ(stored().size(), 305);
    EXPECT_EQ(persian, Value(u"علی"));
    EXPECT_EQ(longOne, Value(longText));
    EXPECT_EQ(longOne.Text(), longText);
}

TEST_F(SnapshotTest, ARowCommittedByAnotherProcessIsSeenAtTheNextScan) {
    // Commits follow each other faster than a file's times change, and most leave its size as it
    // was: only the engine's own check of the file's version can tell them apart.
    for (const bool keptOpen : {true, false}) {
        SCOPED_TRACE(keptOpen ? "component kept open" : "component closed between scans");
        TableFixture::Exec(QStringLiteral("stdata.db"), QStringLiteral("DELETE FROM stdata"));
        db::TTable t(QStringLiteral("Table1"), QStringLiteral("stdata.db"));
        QStringList expected;
        for (int round = 1; round <= 15; ++round) {
            const QString name = QStringLiteral("round %1").arg(round);
            InAnotherProcess(QStringLiteral("stdata.db"),
                             QStringLiteral("INSERT INTO stdata (code, lname) VALUES (%1, '%2')")
                                 .arg(round)
                                 .arg(name));
            expected << name;
            ASSERT_EQ(LastNames(t), expected) << "round " << round;
            if (!keptOpen)
                t.Close();
        }
        // Rows taken away by another program are gone at the next scan too.
        InAnotherProcess(QStringLiteral("stdata.db"),
                         QStringLiteral("DELETE FROM stdata WHERE code > 1"));
        EXPECT_EQ(LastNames(t), QStringList{QStringLiteral("round 1")});
    }
}

TEST_F(SnapshotTest, AScanStartedBeforeOtherCommitsReadsTheTableAsItWasWhenItBegan) {
    TableFixture::Insert(QStringLiteral("stdata.db"), QStringLiteral("stdata"),
                         {{Value(1), Value(u"a"), Value(u"L1"), Value(), Value()},
                          {Value(2), Value(u"b"), Value(u"L2"), Value(), Value()},
                          {Value(3), Value(u"c"), Value(u"L3"), Value(), Value()}});
    db::TTable reader(QStringLiteral("Table1"), QStringLiteral("stdata.db"));
    db::TTable writer(QStringLiteral("Table2"), QStringLiteral("stdata.db"));
    reader.Open();
    reader.First();
    QStringList seen{data::VarToStr(reader.FieldValue(u"lname"))};
    const Value first = reader.FieldValue(u"fname");

    // While the scan stands at its first row: another program replaces every row, and a component
    // of our own appends one.
    InAnotherProcess(QStringLiteral("stdata.db"),
                     QStringLiteral("DELETE FROM stdata; INSERT INTO stdata (code, lname) VALUES "
                                    "(8, 'X1'), (9, 'X2');"));
    AddStudent(writer, 10, QStringLiteral("Own"));

    for (reader.Next(); !reader.Eof(); reader.Next())
        seen << data::VarToStr(reader.FieldValue(u"lname"));
    EXPECT_EQ(seen,
              (QStringList{QStringLiteral("L1"), QStringLiteral("L2"), QStringLiteral("L3")}));
    EXPECT_EQ(first, Value(u"a"));
    // The next scan sees the table as it is now, through either component.
    const QStringList now{QStringLiteral("X1"), QStringLiteral("X2"), QStringLiteral("Own")};
    EXPECT_EQ(LastNames(reader), now);
    EXPECT_EQ(LastNames(writer), now);
}

TEST_F(SnapshotTest, ADamagedFileIsNeverHalfRead) {
    db::TTable writer(QStringLiteral("Table2"), QStringLiteral("stdata.db"));
    {
        // One commit for them all: a durable commit a row would make the fixture the test's
        // slowest part.
        db::WriteTransaction write(writer);
        for (int i = 0; i < 3000; ++i) {
            writer.Append();
            writer.SetFieldValue(u"code", Value(i));
            writer.SetFieldValue(u"lname", QStringLiteral("نام خانوادگی شماره %1").arg(i));
            writer.Post();
        }
        write.Commit();
    }
    writer.Close();
    const QByteArray good = Contents(QStringLiteral("stdata.db"));
    db::TTable reader(QStringLiteral("Table1"), QStringLiteral("stdata.db"));
    ASSERT_EQ(LastNames(reader).size(), 3000);

    // A page in the middle, among the rows, overwritten: the first rows still read, then the
    // read fails. The page size is in the file's header.
    QByteArray damaged = good;
    const int pageSize =
        (static_cast<unsigned char>(good[16]) << 8) | static_cast<unsigned char>(good[17]);
    damaged.replace(damaged.size() / pageSize / 2 * pageSize, pageSize, QByteArray(pageSize, '\0'));
    WriteAsChanged(QStringLiteral("stdata.db"), damaged, 1);

    // The component that holds the old rows, and one that opens the file afresh: both fail, every
    // time, rather than show the rows read before the damage or the rows of before. The damage
    // lies among the rows, so an open that reads the file afresh meets it at its first scan.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const QString error = ErrorOf([&] { LastNames(reader); });
        EXPECT_TRUE(error.startsWith(u"The table file is damaged.")) << error.toStdString();
        db::TTable fresh(QStringLiteral("Table3"), QStringLiteral("stdata.db"));
        const QString scanError = ErrorOf([&] { LastNames(fresh); });
        EXPECT_TRUE(scanError.startsWith(u"The table file is damaged.")) << scanError.toStdString();
    }

    // Mended by another program: every row is back, for both.
    WriteAsChanged(QStringLiteral("stdata.db"), good, 2);
    EXPECT_EQ(LastNames(reader).size(), 3000);
    db::TTable fresh(QStringLiteral("Table3"), QStringLiteral("stdata.db"));
    EXPECT_EQ(LastNames(fresh).size(), 3000);
}

TEST_F(SnapshotTest, AComponentOpenedWhileTheRowsAreReadTakesThemAtItsFirstReadOfAnyKind) {
    FillStudents(3);
    const auto lastName = [](const db::TTable& t) {
        return data::VarToStr(t.FieldValue(u"lname"));
    };
    const struct {
        const char* name;
        std::function<QString(db::TTable&)> read;
        QString expected;
    } cases[] = {
        {"end of table", [](db::TTable& t) { return QString::number(t.Eof()); }, "0"},
        {"field", [&](db::TTable& t) { return lastName(t); }, "L 1"},
        {"next row",
         [&](db::TTable& t) {
             t.Next();
             return lastName(t);
         },
         "L 2"},
        {"moved by",
         [&](db::TTable& t) {
             t.MoveBy(2);
             return lastName(t);
         },
         "L 3"},
        {"row count", [](db::TTable& t) { return QString::number(t.RowCount()); }, "3"},
        {"rows of the scan", [](db::TTable& t) { return QString::number(t.ScanRows()->Rows()); },
         "3"},
        {"first row",
         [&](db::TTable& t) {
             t.First();
             return lastName(t);
         },
         "L 1"},
    };
    long step = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Touch(QStringLiteral("stdata.db"), ++step);
        db::TTable t(QStringLiteral("Table1"), QStringLiteral("stdata.db"));
        t.Open();
        EXPECT_TRUE(RowsPending(QStringLiteral("stdata.db"))) << "the open waited for the rows";
        EXPECT_EQ(c.read(t), c.expected);
        EXPECT_FALSE(RowsPending(QStringLiteral("stdata.db")));
    }
    // An empty table is at its end at once.
    db::TTable empty(QStringLiteral("Table4"), QStringLiteral("show.db"));
    empty.Open();
    EXPECT_TRUE(RowsPending(QStringLiteral("show.db")));
    EXPECT_TRUE(empty.Eof());
}

TEST_F(SnapshotTest, DamageAmongTheRowsIsRaisedByTheFirstScanAndNoWriteGoesOverIt) {
    // Rows long enough for a file checked beside its first read, not at its open.
    TableFixture::Exec(QStringLiteral("stdata.db"),
                       QStringLiteral("WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 "
                                      "FROM s WHERE n < 3000) INSERT INTO stdata (code, lname, "
                                      "fname) SELECT n, 'L ' || n, printf('%.1500c', 'f') FROM s"));
    ASSERT_GT(QFileInfo(QStringLiteral("stdata.db")).size(), db::TableFileCheck::CheckedAtOpen);
    const QByteArray good = Contents(QStringLiteral("stdata.db"));
    QByteArray damaged = good;
    const int pageSize =
        (static_cast<unsigned char>(good[16]) << 8) | static_cast<unsigned char>(good[17]);
    damaged.replace(damaged.size() / pageSize / 2 * pageSize, pageSize, QByteArray(pageSize, '\0'));
    WriteAsChanged(QStringLiteral("stdata.db"), damaged, 1);
    const QByteArray faulty = Contents(QStringLiteral("stdata.db"));
    const auto expectDamaged = [](const QString& error) {
        EXPECT_TRUE(error.startsWith(u"The table file is damaged.\n")) << error.toStdString();
        EXPECT_TRUE(error.endsWith(QDir::current().absoluteFilePath(QStringLiteral("stdata.db"))))
            << error.toStdString();
    };

    // The open reads the header and the schema only; the first scan and every one after it fail.
    db::TTable t(QStringLiteral("Table1"), QStringLiteral("stdata.db"));
    EXPECT_EQ(ErrorOf([&] { t.Open(); }), QString());
    const QString scanError = ErrorOf([&] { LastNames(t); });
    expectDamaged(scanError);
    EXPECT_EQ(ErrorOf([&] { LastNames(t); }), scanError);

    // Every write is refused with the same message, before and after the scan found the damage.
    const QString appendError = ErrorOf([&] {
        t.Open();
        t.Append();
        t.SetFieldValue(u"code", Value(9999));
        t.Post();
    });
    expectDamaged(appendError);
    t.Close();
    WriteAsChanged(QStringLiteral("stdata.db"), damaged, 1);
    db::TTable emptier(QStringLiteral("Table2"), QStringLiteral("stdata.db"));
    expectDamaged(ErrorOf([&] { emptier.EmptyTable(); }));
    EXPECT_EQ(Contents(QStringLiteral("stdata.db")).mid(100), faulty.mid(100))
        << "the damaged file is written over";

    // Mended by another program: every row is back, and the append stores.
    WriteAsChanged(QStringLiteral("stdata.db"), good, 3);
    EXPECT_EQ(LastNames(t).size(), 3000);
    AddStudent(t, 9999, QStringLiteral("after"));
    EXPECT_EQ(LastNames(t).size(), 3001);
}

TEST_F(SnapshotTest, ScansAndWritesRacingTheBackgroundReadSeeTheRowsAsStored) {
    // Enough rows that the read in the background is still going when the scan or write comes.
    FillStudents(20'000);
    const QStringList fields{QStringLiteral("code"), QStringLiteral("lname")};
    const auto stored = [] {
        return TableFixture::Query(QStringLiteral("stdata.db"),
                                   QStringLiteral("SELECT code, lname FROM stdata ORDER BY rowid"));
    };
    const struct {
        const char* name;
        std::function<void(db::TTable& first, db::TTable& second)> race;
    } cases[] = {
        {"a scan at once", [](db::TTable&, db::TTable&) {}},
        {"two components, the later one scans first",
         [&](db::TTable&, db::TTable& second) { EXPECT_EQ(ScanAll(second, fields), stored()); }},
        {"an append before any scan",
         [](db::TTable& first, db::TTable&) {
             first.Append();
             first.SetFieldValue(u"code", Value(-1));
             first.SetFieldValue(u"lname", QStringLiteral("own"));
             first.Post();
         }},
        {"another program's commit during the read",
         [](db::TTable&, db::TTable&) {
             InAnotherProcess(QStringLiteral("stdata.db"),
                              QStringLiteral("INSERT INTO stdata (code, lname) VALUES (-2, 'x')"));
         }},
        {"a write of several steps",
         [](db::TTable& first, db::TTable&) {
             db::WriteTransaction write(first);
             first.Append();
             first.SetFieldValue(u"code", Value(-3));
             first.Post();
             write.Commit();
         }},
    };
    long step = 0;
    for (int round = 0; round < 2; ++round) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            Touch(QStringLiteral("stdata.db"), ++step);
            db::TTable first(QStringLiteral("Table1"), QStringLiteral("stdata.db"));
            db::TTable second(QStringLiteral("Table2"), QStringLiteral("stdata.db"));
            first.Open();
            second.Open();
            c.race(first, second);
            const Rows now = stored();
            EXPECT_EQ(ScanAll(first, fields), now);
            EXPECT_EQ(ScanAll(second, fields), now);
        }
    }
}

TEST_F(SnapshotTest, AFieldIsFoundByTheSpellingOfItsNameWhereverTheNameLies) {
    TableFixture::Insert(QStringLiteral("stdata.db"), QStringLiteral("stdata"),
                         {{Value(1), Value(u"First"), Value(u"Last"), Value(1399), Value(42)}});
    db::TTable t(QStringLiteral("Table1"), QStringLiteral("stdata.db"));
    t.Open();
    // One buffer, spelled over between reads, as a reused temporary string would be: a plain
    // array of characters, and a string of the program's own.
    char16_t buffer[] = u"lname";
    QString reused = QString::fromUtf16(u"lname");
    const struct {
        const char16_t* spelling;
        Value expected; // null: the field is not found
    } cases[] = {
        {u"lname", Value(u"Last")}, {u"fname", Value(u"First")}, {u"LNAME", Value(u"Last")},
        {u"lname", Value(u"Last")}, {u"lnamx", Value()},         {u"fname", Value(u"First")},
    };
    for (const bool plain : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(QString::fromUtf16(c.spelling).toStdString());
            QStringView name;
            if (plain) {
                std::char_traits<char16_t>::copy(buffer, c.spelling, 5);
                name = QStringView(buffer, 5);
            } else {
                for (int i = 0; i < 5; ++i)
                    reused[i] = QChar(c.spelling[i]);
                name = reused;
            }
            if (c.expected.IsNull())
                EXPECT_EQ(ErrorOf([&] { t.FieldValue(name); }),
                          QStringLiteral("Table1: Field 'lnamx' not found"));
            else
                EXPECT_EQ(t.FieldValue(name), c.expected);
        }
    }
    t.Close();

    // The file replaced while the component was closed, its fields in another order.
    TableFixture::Exec(QStringLiteral("pair.db"), QStringLiteral("CREATE TABLE pair (a INTEGER, b "
                                                                 "INTEGER); INSERT INTO pair "
                                                                 "VALUES (1, 2);"));
    db::TTable p(QStringLiteral("Table2"), QStringLiteral("pair.db"));
    EXPECT_EQ(ScanAll(p, {QStringLiteral("a"), QStringLiteral("b")}), (Rows{{Value(1), Value(2)}}));
    ASSERT_TRUE(QFile::remove(QStringLiteral("pair.db")));
    TableFixture::Exec(QStringLiteral("pair.db"), QStringLiteral("CREATE TABLE pair (b INTEGER, a "
                                                                 "INTEGER); INSERT INTO pair "
                                                                 "VALUES (3, 4);"));
    EXPECT_EQ(ScanAll(p, {QStringLiteral("a"), QStringLiteral("b")}), (Rows{{Value(4), Value(3)}}));
}

TEST(SnapshotColumnTest, EveryValueReadsBackAsStoredWhateverTheColumnHeldBefore) {
    // Whole numbers within 32 bits take four bytes until a value of another kind or size comes,
    // at the load or in an append after it.
    constexpr std::int64_t Big = std::int64_t{1} << 40;
    const QList<QList<Value>> cases = {
        {Value(1), Value(-2), Value(2147483647), Value(std::int64_t{-2147483647 - 1})},
        {Value(1), Value(Big), Value(3)},
        {Value(1), Value(std::int64_t{-2147483647} - 2), Value(3)},
        {Value(Big), Value(1)},
        {Value(1), Value(), Value(2)},
        {Value(1), Value(2.5), Value(u"text"), Value(4)},
        {Value(std::int64_t{2147483648}), Value(-1)},
        {Value(u"a"), Value(7)},
    };
    for (const QList<Value>& values : cases)
        for (qsizetype loaded = 0; loaded <= values.size(); ++loaded) {
            db::SnapshotColumn column;
            for (qsizetype i = 0; i < loaded; ++i) {
                const Value& v = values[i];
                switch (v.kind()) {
                case Value::Kind::Null:
                    column.AddNull();
                    break;
                case Value::Kind::Integer:
                    column.AddInteger(v.Integer());
                    break;
                case Value::Kind::Real:
                    column.AddReal(v.Real());
                    break;
                case Value::Kind::Text:
                    column.AddTextUtf8(v.Text().toUtf8());
                    break;
                }
            }
            column.EndLoad();
            for (qsizetype i = loaded; i < values.size(); ++i)
                column.Append(values[i]);
            for (qsizetype i = 0; i < values.size(); ++i)
                EXPECT_EQ(column.At(i), values[i]) << "row " << i << ", " << loaded << " loaded";
        }
}

TEST(TextPoolTest, EveryTextReadsBackWhereverItFallsAmongTheBlocks) {
    // Runs of texts that fill blocks to their last character, cross them, or outgrow one, loaded
    // and then appended; every offset must still lead to its own characters afterwards.
    const auto text = [](int length, int seed) {
        QString t(length, Qt::Uninitialized);
        for (int i = 0; i < length; ++i)
            t[i] = QChar(u'ا' + (seed + i) % 30);
        return t;
    };
    const QList<QList<int>> runs = {
        {},
        {0},
        {0, 0, 0},
        {65535, 0, 1, 0},
        {65536, 0, 65536},
        {65535, 2, 65534, 0},
        {70'000, 3, 0, 200'000, 1},
        {20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20},
    };
    for (const QList<int>& lengths : runs)
        for (const bool manyShort : {false, true}) {
            QStringList texts;
            for (int i = 0; i < lengths.size(); ++i)
                texts << text(lengths[i], i);
            if (manyShort) // several blocks' worth of names
                for (int i = 0; i < 9'000; ++i)
                    texts << text(5 + i % 13, i);
            db::TextPoolRef pool = db::TextPoolRef::Make();
            QList<std::pair<std::uint32_t, std::uint32_t>> placed;
            qsizetype characters = 0;
            for (qsizetype i = 0; i < texts.size(); ++i) {
                std::uint32_t size = 0;
                const std::uint32_t offset = pool->LoadUtf8(texts[i].toUtf8(), size);
                placed.append({offset, size});
                characters += texts[i].size();
            }
            pool->EndLoad();
            // Nothing held twice: the texts and at most a block's worth of room per large text.
            EXPECT_LE(pool->Bytes(), 2 * characters + 2 * 65536 * (lengths.size() + 1) + 4096);
            for (qsizetype i = 0; i < texts.size(); ++i)
                EXPECT_EQ(QStringView(pool->Chars(placed[i].first), placed[i].second), texts[i])
                    << "loaded text " << i;
            for (const int length : lengths) {
                texts << text(length, length);
                placed.append(
                    {pool->Append(texts.back()), static_cast<std::uint32_t>(texts.back().size())});
            }
            for (qsizetype i = 0; i < texts.size(); ++i)
                EXPECT_EQ(QStringView(pool->Chars(placed[i].first), placed[i].second), texts[i])
                    << "text " << i;
        }
}

TEST_F(SnapshotTest, AFileReadIntoMemoryTakesTheRoomOfItsRowsOnly) {
    // The rows are counted before the read, so that no column is left with room to spare or was
    // ever grown by doubling (its rows held twice for a moment, and room for as many again).
    constexpr int Students = 50'000;
    FillStudents(Students);
    const testsupport::HeapPeak heap;
    const auto file = db::TableFile::Acquire(QStringLiteral("stdata.db"));
    const std::shared_ptr<db::Snapshot> rows = file->Rows();
    ASSERT_EQ(rows->Rows(), Students);
    // code: four bytes a row; lname: its cell and "L n" in UTF-16; the other fields: null rows.
    std::size_t texts = 0;
    for (int n = 1; n <= Students; ++n)
        texts += 2 * (2 + QString::number(n).size());
    const std::size_t least = Students * 4 + Students * 8 + texts + 3 * Students * 8;
    EXPECT_GE(rows->Bytes(), least);
    EXPECT_LE(rows->Bytes(), least + least / 50);
    // At its highest while reading: the rows, the statements, and the last block of texts (at
    // most 128 KiB) copied into one of its own size.
    EXPECT_LE(heap.Above(), rows->Bytes() + 200 * 1024);
}

} // namespace
