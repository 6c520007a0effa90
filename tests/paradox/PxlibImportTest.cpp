// Tables written by Debian's Paradox library, imported and dumped: the import must give exactly
// the rows that the independent writer was given.

#include "PxlibTable.h"
#include "support/FileContents.h"
#include "support/TableFixture.h"
#include "support/TableTool.h"
#include "support/TempFolder.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace Qt::StringLiterals;

using testsupport::Contents;
using testsupport::TableTool;
using testsupport::WriteContents;
using Cell = PxlibTable::Cell;
using T = PxlibTable;

// Builders make a table in memory together with the dump text expected of it, pxlib writes the
// table to a temporary folder, and the import tool runs over it. The tests compare the tool's exit
// code, messages, dump and column types with what the builder gave. Damage tests patch bytes of
// the written file in between, so their offsets rest on pxlib's block layout. Terminal tests run
// the tool behind a pseudo-terminal, to see its progress line and to interrupt it. The blank below
// is the variant's empty state: the writer skips it, its field stays all zero bytes, and the dump
// shows \N.
const Cell kBlank{};

// The writer picks short or long by the field's type and narrows the number with a cast, so a
// value must fit its field: -32767 to 32767 for a short, since the next lower pattern is the
// blank.
Cell Whole(std::int64_t n) {
    return Cell{n};
}
Cell Text(const QString& s) {
    return Cell{s.toStdString()};
}

// The day count that the new table holds for a date: 1 is 1 January of year 1.
qint64 DayNumber(int y, int m, int d) {
    // Julian days grow by one a day, so the difference plus one counts from 1: for 1 January of
    // year 1 it is 0 + 1 = 1.
    return QDate(y, m, d).toJulianDay() - QDate(1, 1, 1).toJulianDay() + 1;
}

// Persian names as old tables hold them: Arabic yeh and kaf beside keheh and the Persian letters
// of code page 1256; one fills a 20-byte field to the last byte.
const QStringList kFirstNames = {u"علي"_s,  u"مريم"_s,     u"پرويز"_s, u"ژاله"_s,
                                 u"كاظم"_s, u"  فاطمه "_s, u"چنگيز"_s, u"ابوالفضل محمدعلي يكم"_s};
// Seven entries against eight first names: indexed by the same row number, the pairs repeat only
// after 56 rows.
const QStringList kLastNames = {u"محمدي"_s, u"كريمي"_s,      u"چگيني"_s, u"گودرزي"_s,
                                u"کياني"_s, u"احمدي نژاد"_s, u"يزداني"_s};
const QStringList kCourses = {u"رياضي عمومي 1"_s, u"فيزيک پايه"_s,    u"برنامه سازي کامپيوتر"_s,
                              u"زبان فارسي"_s,    u"آمار و احتمال"_s, u"كارگاه عمومي"_s};

// One row as the tool dumps it: tabs between the fields and a newline after the last. The tests
// compare whole dumps, so the rows' order counts too.
QString Line(const QStringList& fields) {
    return fields.join(u'\t') + u'\n';
}

QString N(qint64 n) {
    return QString::number(n);
}

// The table and its expected dump are filled side by side from the same values, so the expectation
// passes through neither pxlib nor the importer.
struct Written {
    T table;
    QString dump;
};

// 350 students, over several blocks; every seventh has no year of entry, student 5 no first name.
Written Students(int version) {
    T t;
    t.tableName = "stdata";
    t.version = version;
    t.fields = {T::Long("code"), T::Alpha("fname", 20), T::Alpha("lname", 25), T::Short("entered"),
                T::Long("nidnumber")};
    QString dump;
    for (int i = 0; i < 350; ++i) {
        const qint64 code = 8100 + i;
        const QString first = kFirstNames[i % kFirstNames.size()];
        const QString last = kLastNames[i % kLastNames.size()];
        // Rows 3, 10, 17 and so on, 50 of the 350.
        const bool noYear = i % 7 == 3;
        const qint64 year = 1370 + i % 15;
        // Even rows count up and odd rows go negative: row 2 gives 209458, row 3 gives -21. Row 0
        // gives a real zero, which must come back as 0 and not as a blank.
        const qint64 nid = i % 2 == 0 ? i * 104729LL : -i * 7LL;
        // Row 5 would have had the first name with spaces around it; that name still comes at rows
        // 13, 21 and on, where its spaces must survive the import.
        t.rows.push_back({Whole(code), i == 5 ? kBlank : Text(first), Text(last),
                          noYear ? kBlank : Whole(year), Whole(nid)});
        dump +=
            Line({N(code), i == 5 ? u"\\N"_s : first, last, noYear ? u"\\N"_s : N(year), N(nid)});
    }
    return {t, dump};
}

// A keyed course table, its rows in key order.
Written Courses(int version) {
    T t;
    t.tableName = "bdata";
    t.version = version;
    // Makes the writer create an indexed table, whose rows must come in ascending key order; the
    // codes 10 to 49 below do.
    t.keyFields = 1;
    t.fields = {T::Long("code"), T::Alpha("name", 30), T::Short("vahed")};
    QString dump;
    for (int i = 0; i < 40; ++i) {
        // The number after the name goes up once the six courses are used up, so no two rows share
        // a name: row 0 ends in 1, row 6 takes the same course with 2, and row 39 ends in 7.
        const QString name = kCourses[i % kCourses.size()] + u' ' + N(i / kCourses.size() + 1);
        t.rows.push_back({Whole(10 + i), Text(name), Whole(1 + i % 4)});
        dump += Line({N(10 + i), name, N(1 + i % 4)});
    }
    return {t, dump};
}

// Pairs of student and course codes drawn from the ranges that Students and Courses use, 8100 to
// 8449 and 10 to 49. The row count is a parameter so that the terminal tests can ask for a table
// large enough to show progress.
Written Selections(int version, int rows) {
    T t;
    t.tableName = "vahed";
    t.version = version;
    t.fields = {T::Long("stcode"), T::Long("bcode")};
    QString dump;
    for (int i = 0; i < rows; ++i) {
        // Rows 0, 97, 194 and so on hold a real zero, which must not turn into a blank. Elsewhere
        // the step of 31 shares no factor with 350, so the codes jump about instead of rising: row
        // 1 gives 8131, row 12 gives 8100 + 372 % 350 = 8122.
        const qint64 student = i % 97 == 0 ? 0 : 8100 + (i * 31) % 350;
        t.rows.push_back({Whole(student), Whole(10 + i % 40)});
        dump += Line({N(student), N(10 + i % 40)});
    }
    return {t, dump};
}

// Three rows in a row share a student code and a last name, as both go by i / 3, while the first
// name and the course change with every row. Long, short and text fields alternate, so a wrong
// width for one would shift those after it.
Written Report(int version) {
    T t;
    t.tableName = "show";
    t.version = version;
    t.fields = {T::Long("code"),   T::Alpha("fname", 20), T::Alpha("lname", 25), T::Long("nid"),
                T::Short("enter"), T::Alpha("bname", 30), T::Short("bvahed")};
    QString dump;
    for (int i = 0; i < 300; ++i) {
        const QString first = kFirstNames[i % kFirstNames.size()];
        const QString last = kLastNames[(i / 3) % kLastNames.size()];
        const QString course = kCourses[i % kCourses.size()];
        // The report may carry empty names.
        const bool noName = i % 50 == 49;
        t.rows.push_back({Whole(8100 + i / 3), noName ? kBlank : Text(first), Text(last),
                          Whole(1000 + i), Whole(1380), Text(course), Whole(3)});
        dump += Line({N(8100 + i / 3), noName ? u"\\N"_s : first, last, N(1000 + i), u"1380"_s,
                      course, u"3"_s});
    }
    return {t, dump};
}

// Every kind that the import carries over, with its blanks, signs and limits.
Written Kinds(int version) {
    // Row 1 puts zeros and false where row 2 puts blanks, so the two dumps differ just in 0
    // against \N. The first row's date is day 1 of the count.
    T t;
    t.tableName = "kinds";
    t.version = version;
    t.fields = {T::Short("id"),      T::Alpha("label", 12), T::Short("small"), T::Long("big"),
                T::Number("amount"), T::DateField("day"),   T::Logical("done")};
    t.rows = {
        {Whole(1), Text(u"plain"_s), Whole(0), Whole(0), Cell{0.0}, Cell{T::Date{1, 1, 1}},
         Cell{false}},
        {Whole(2), kBlank, kBlank, kBlank, kBlank, kBlank, kBlank},
        {Whole(3), Text(u"منفي"_s), Whole(-1), Whole(-1), Cell{-0.5}, Cell{T::Date{2003, 3, 21}},
         Cell{true}},
        // Twelve letters fill the field; the lowest values that are not the blank pattern.
        {Whole(4), Text(u"ابجدهوزحطيكل"_s), Whole(-32767), Whole(-2147483647), Cell{-1.0e300},
         Cell{T::Date{9999, 12, 31}}, Cell{false}},
        {Whole(5), Text(u"max"_s), Whole(32767), Whole(2147483647), Cell{1.5e-300},
         Cell{T::Date{1899, 12, 30}}, Cell{true}},
        {Whole(6), Text(u" كك "_s), Whole(1), Whole(65536), Cell{1234567.125}, kBlank, kBlank},
    };
    // Spelled out by hand instead of built from the cells, so it also fixes the output format:
    // numbers with up to 17 significant digits, dates as day counts, logicals as 0 or 1.
    const QString dump =
        Line({u"1"_s, u"plain"_s, u"0"_s, u"0"_s, u"0"_s, u"1"_s, u"0"_s}) +
        Line({u"2"_s, u"\\N"_s, u"\\N"_s, u"\\N"_s, u"\\N"_s, u"\\N"_s, u"\\N"_s}) +
        Line({u"3"_s, u"منفي"_s, u"-1"_s, u"-1"_s, u"-0.5"_s, N(DayNumber(2003, 3, 21)), u"1"_s}) +
        Line({u"4"_s, u"ابجدهوزحطيكل"_s, u"-32767"_s, u"-2147483647"_s,
              u"-1.0000000000000001e+300"_s, N(DayNumber(9999, 12, 31)), u"0"_s}) +
        Line({u"5"_s, u"max"_s, u"32767"_s, u"2147483647"_s, u"1.5000000000000001e-300"_s,
              N(DayNumber(1899, 12, 30)), u"1"_s}) +
        Line({u"6"_s, u" كك "_s, u"1"_s, u"65536"_s, u"1234567.125"_s, u"\\N"_s, u"\\N"_s});
    return {t, dump};
}

// Overwrites two existing bytes, low byte first, and drops anything above 16 bits: 0x7000 becomes
// 00 70. The caller must keep at + 1 inside the array. Writing detaches a shared QByteArray, so
// the copy it was taken from stays as it was.
void Put16(QByteArray& bytes, qsizetype at, unsigned v) {
    bytes[at] = static_cast<char>(v & 0xFF);
    bytes[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

// The low half goes first, which keeps all four bytes little-endian: 0x12345678 is stored as 78 56
// 34 12.
void Put32(QByteArray& bytes, qsizetype at, std::uint32_t v) {
    Put16(bytes, at, v & 0xFFFF);
    Put16(bytes, at + 2, v >> 16);
}

// The columns as one line of text, so that a test can check names, types and key in one
// comparison. SQLite's pk is 0 outside the key and otherwise the column's place in it, counted
// from 1, hence "key1" and "key2".
QString Layout(const QString& file, const QString& table) {
    QStringList columns;
    for (const auto& c : testsupport::TableFixture::Query(
             file, QStringLiteral("SELECT name, type, pk FROM pragma_table_info('%1')").arg(table)))
        columns << c[0].Text() + u' ' + c[1].Text() +
                       (c[2].Integer() ? u" key"_s + N(c[2].Integer()) : QString());
    return columns.join(u", ");
}

TEST(PxlibImport, TheFourTablesOfAnOfficeComeAcrossExactly) {
    testsupport::TempFolder folder;
    const QString old = folder.File(u"old"_s);
    QDir().mkpath(old);
    // Upper-case names, as an old DOS or Windows folder often has them; formats mixed.
    const Written tables[] = {Students(70), Courses(50), Selections(70, 700), Report(50)};
    // Runs in step with the tables above and with the lower-case names further down: index i means
    // the same table in all three.
    const char* const names[] = {"STDATA.DB", "BDATA.DB", "VAHED.DB", "SHOW.DB"};
    for (int i = 0; i < 4; ++i)
        tables[i].table.Write(old + u'/' + QLatin1String(names[i]));

    const QString target = folder.File(u"new"_s);
    const TableTool::Result r = TableTool::Run({u"import"_s, old, target});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The whole output is compared, so the order of the lines counts as well; it is not
    // alphabetical. The new files take the old names in lower case.
    EXPECT_EQ(r.out,
              QStringLiteral("STDATA.DB: read 350 rows, wrote 350 rows to %1/stdata.db (code "
                             "page 1256)\n"
                             "BDATA.DB: read 40 rows, wrote 40 rows to %1/bdata.db (code "
                             "page 1256)\n"
                             "VAHED.DB: read 700 rows, wrote 700 rows to %1/vahed.db (code "
                             "page 1256)\n"
                             "SHOW.DB: read 300 rows, wrote 300 rows to %1/show.db (code "
                             "page 1256)\n")
                  .arg(target));
    const char* const files[] = {"stdata", "bdata", "vahed", "show"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(files[i]);
        EXPECT_EQ(TableTool::Dump(target + u'/' + QLatin1String(files[i]) + u".db"_s),
                  tables[i].dump);
    }
    // A keyed and an unkeyed table: the key must come across where there is one, and none may
    // appear where there was none.
    EXPECT_EQ(Layout(target + u"/bdata.db"_s, u"bdata"_s),
              u"code INTEGER key1, name VARCHAR(30), vahed SMALLINT"_s);
    EXPECT_EQ(Layout(target + u"/stdata.db"_s, u"stdata"_s),
              u"code INTEGER, fname VARCHAR(20), lname VARCHAR(25), entered SMALLINT, "
              u"nidnumber INTEGER"_s);
    // The Arabic yeh and kaf stay what they are: nothing is turned into the Persian letters.
    const QString students = TableTool::Dump(target + u"/stdata.db"_s);
    // U+064A and U+0643 are the Arabic letters, U+06CC the Persian yeh. There is no such check
    // against keheh, because one of the last names holds it by design.
    EXPECT_TRUE(students.contains(QChar(0x064A)));
    EXPECT_TRUE(students.contains(QChar(0x0643)));
    EXPECT_FALSE(students.contains(QChar(0x06CC)));
}

TEST(PxlibImport, EveryFieldKindWithBlanksSignsAndLimitsInBothFormats) {
    for (const int version : {50, 70}) {
        SCOPED_TRACE(version);
        testsupport::TempFolder folder;
        const Written kinds = Kinds(version);
        kinds.table.Write(folder.File(u"kinds.db"_s));
        // Makes sure that pxlib really wrote the version asked for. Otherwise both rounds of the
        // loop could test the same format unnoticed.
        EXPECT_EQ(Contents(folder.File(u"kinds.db"_s))[0x39], version == 50 ? 11 : 12);
        const TableTool::Result r =
            TableTool::Run({u"import"_s, folder.File(u"kinds.db"_s), folder.File(u"out.db"_s)});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(TableTool::Dump(folder.File(u"out.db"_s)), kinds.dump);
        // The new table is named after the target file, out, and not after the name kept in the
        // old table.
        EXPECT_EQ(Layout(folder.File(u"out.db"_s), u"out"_s),
                  u"id SMALLINT, label VARCHAR(12), small SMALLINT, big INTEGER, amount REAL, "
                  u"day INTEGER, done SMALLINT"_s);
    }
}

TEST(PxlibImport, AKeyOfTwoFieldsOverManyBlocksKeepsItsOrderAndItsKey) {
    testsupport::TempFolder folder;
    T t;
    t.tableName = "vahed";
    // Neither field alone goes up strictly: the student repeats four times and the course starts
    // again at 10 for each student. The loops below give the rows in the order of the pair, as a
    // keyed table needs.
    t.keyFields = 2;
    t.fields = {T::Long("stcode"), T::Long("bcode"), T::Number("grade")};
    QString dump;
    for (int s = 0; s < 100; ++s) {
        for (int c = 0; c < 4; ++c) {
            // Quarter steps from 10 to 20, which a double holds exactly, so 17 digits print
            // without a rounding tail: s = 0, c = 3 gives 10.75, and s = 10, c = 1 wraps round to
            // 10.
            const double grade = 10.0 + (s * 4 + c) % 41 * 0.25;
            t.rows.push_back({Whole(8100 + s), Whole(10 + c), Cell{grade}});
            dump += Line({N(8100 + s), N(10 + c), QString::number(grade, 'g', 17)});
        }
    }
    t.Write(folder.File(u"grades.db"_s));
    ASSERT_EQ(TableTool::Run({u"import"_s, folder.File(u"grades.db"_s), folder.File(u"out.db"_s)})
                  .exitCode,
              0);
    EXPECT_EQ(TableTool::Dump(folder.File(u"out.db"_s)), dump);
    EXPECT_EQ(Layout(folder.File(u"out.db"_s), u"out"_s),
              u"stcode INTEGER key1, bcode INTEGER key2, grade REAL"_s);
}

// A table of 350 students as pxlib writes it (7.0, blocks of 2 KiB after a 2 KiB header), for
// tests that change a few bytes of it.
QByteArray StudentBytes(const testsupport::TempFolder& folder) {
    // The file lies in the folder's root under a name of its own, so it does not get among the
    // tables that a test imports from a subfolder.
    Students(70).table.Write(folder.File(u"pxlib.db"_s));
    return Contents(folder.File(u"pxlib.db"_s));
}

TEST(PxlibImport, OnlyARealPasswordWordRefusesAndWrongCountsAreBelievedFromTheBlocks) {
    testsupport::TempFolder folder;
    const QByteArray written = StudentBytes(folder);
    // The password cases below change bytes in relation to this marker, so they would mean nothing
    // if pxlib wrote something else here.
    ASSERT_EQ(written.mid(0x25, 4), QByteArray::fromHex("00ff00ff")); // the no-password marker
    const QString students = Students(70).dump;
    const struct {
        const char* what;
        qsizetype at;
        std::uint32_t value;
        // How many bytes to overwrite: 4, 2, or 0 to leave the file as it is.
        int width;
        const char16_t* says; // empty: read as written, with nothing to say
    } cases[] = {
        {"as written", 0, 0, 0, u""},
        {"a real password word beside the marker", 0x5C, 0x1F2E3D4C, 4,
         u"it is protected by a password"},
        {"a password word of its own in the first place", 0x25, 0x12345678, 4,
         u"it is protected by a password"},
        {"a row count too low", 0x06, 5, 4,
         u"; its header counts 5 rows, but its blocks hold 350, and the rows of its blocks were "
         u"taken\n"},
        {"a block count too low", 0x0C, 2, 2,
         u"; its header counts 2 blocks, but its rows reach block"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from the unchanged bytes, so the damage of one does not carry over
        // into the next.
        QByteArray bytes = written;
        if (c.width == 4)
            Put32(bytes, c.at, c.value);
        else if (c.width == 2)
            Put16(bytes, c.at, c.value);
        WriteContents(folder.File(u"stdata.db"_s), bytes);
        // Without this, the table left by an earlier case would break the check that a refusal
        // writes nothing.
        QFile::remove(folder.File(u"out.db"_s));
        const TableTool::Result r =
            TableTool::Run({u"import"_s, folder.File(u"stdata.db"_s), folder.File(u"out.db"_s)});
        const QString says = QString::fromUtf16(c.says);
        // The wording of the expected message sorts the cases: those that start with "it is" are
        // refusals, and the others must import. A new refusal case has to keep that beginning or
        // change this test.
        if (says.startsWith(u"it is")) {
            EXPECT_EQ(r.exitCode, 1);
            EXPECT_TRUE(r.err.contains(says)) << r.err.toStdString();
            EXPECT_FALSE(QFileInfo::exists(folder.File(u"out.db"_s)));
            continue;
        }
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(r.out.startsWith(u"stdata.db: read 350 rows, wrote 350 rows"))
            << r.out.toStdString();
        // Ending right after the code page means that no remark about the header's counts was
        // added.
        if (says.isEmpty())
            EXPECT_TRUE(r.out.endsWith(u"(code page 1256)\n")) << r.out.toStdString();
        else
            EXPECT_TRUE(r.out.contains(says)) << r.out.toStdString();
        // Also holds where the header claimed 5 rows or 2 blocks: all 350 rows must come, not just
        // the number claimed.
        EXPECT_EQ(TableTool::Dump(folder.File(u"out.db"_s)), students);
    }
}

TEST(PxlibImport, DamageInTheMiddleNamesTheBlockAndTheOffsetAndWritesNothing) {
    testsupport::TempFolder folder;
    const QByteArray written = StudentBytes(folder);
    // pxlib's header of 2 KiB, then blocks of 2 KiB: the fourth block starts at byte 8192.
    const qsizetype fourth = 0x800 + 3 * 0x800;
    // A block starts with three 16-bit words: the next block's number, the previous one's and the
    // place of the last record, hence the offsets 0 and 4. A student record takes 4 + 20 + 25 + 2
    // + 4 = 55 bytes, so a block holds (2048 - 6) / 55 = 37 rows and 350 rows need 10 blocks. That
    // is the count in the second message, and block 77 lies beyond it.
    const struct {
        const char* what;
        qsizetype at;
        unsigned value;
        const char16_t* says;
    } cases[] = {
        {"an impossible place for the last record", fourth + 4, 0x7000,
         u"block 4 (at byte 8192) gives an impossible place (28672) for its last record"},
        {"a link to a block that the file lacks", fourth, 77,
         u"block 4 links to block 77, but the file holds 10 blocks"},
        {"a link back into the chain", fourth, 2,
         u"its block chain runs in a loop: block 4 links back to block 2 (at byte 4096)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray bytes = written;
        Put16(bytes, c.at, c.value);
        const QString old = folder.File(u"old"_s);
        // Clears the tables of the case before, so that the folder holds just the two written
        // below.
        QDir(old).removeRecursively();
        QDir().mkpath(old);
        // Good tables beside the damaged one: none of them is written either.
        Courses(70).table.Write(old + u"/bdata.db"_s);
        WriteContents(old + u"/stdata.db"_s, bytes);
        const QString target = folder.File(u"new"_s);
        const TableTool::Result r = TableTool::Run({u"import"_s, old, target});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err,
                  QStringLiteral("tabletool: Cannot read the Paradox table %1/stdata.db: %2\n")
                      .arg(old, QString::fromUtf16(c.says)));
        EXPECT_TRUE(r.out.isEmpty());
        // The cases share this target folder, so a file left by any of them would show here.
        EXPECT_TRUE(QDir(target).entryList(QDir::Files).isEmpty());
    }

    // A value that cannot be read is found only while the rows stream: the tables already
    // written in this run go again.
    const QString old = folder.File(u"rows"_s);
    QDir().mkpath(old);
    Courses(70).table.Write(old + u"/bdata.db"_s);
    WriteContents(old + u"/stdata.db"_s, written);
    // The last table of the run has a logical value that is neither true nor false.
    T flags;
    // A record of 4 + 1 = 5 bytes, the size that the arithmetic below uses.
    flags.fields = {T::Long("code"), T::Logical("ok")};
    for (int i = 0; i < 600; ++i)
        flags.rows.push_back({Whole(i), Cell{i % 2 == 0}});
    flags.Write(old + u"/zflags.db"_s);
    QByteArray flagged = Contents(old + u"/zflags.db"_s);
    // The header's size is a little-endian word at byte 2. The casts keep a byte of 0x80 or more
    // from turning negative where char is signed.
    const qsizetype flagsHeader =
        static_cast<unsigned char>(flagged[2]) | static_cast<unsigned char>(flagged[3]) << 8;
    // Byte 5 gives the block size in KiB.
    const qsizetype flagsBlock = 1024 * static_cast<unsigned char>(flagged[5]);
    // Six bytes of each block are its own header. Blocks of 2 KiB would give (2048 - 6) / 5 = 408
    // records.
    const qsizetype perBlock = (flagsBlock - 6) / 5;
    // Row 500, in the second block.
    ASSERT_LT(perBlock, 500);
    // Skips the file header, the first block and the second block's header, then the records
    // before row 500, and lands on the fifth byte, the logical. With 2 KiB for header and block:
    // 2048 + 2048 + 6 + (499 - 408) * 5 + 4 = 4561.
    const qsizetype badAt = flagsHeader + flagsBlock + 6 + (499 - perBlock) * 5 + 4;
    // A stored logical is 0x80 or 0x81. Anything else here means that the offset misses the field,
    // and the test must stop before it damages some other byte.
    ASSERT_EQ(static_cast<unsigned char>(flagged[badAt]) & 0xFE, 0x80);
    flagged[badAt] = '\x85';
    WriteContents(old + u"/zflags.db"_s, flagged);
    const QString target = folder.File(u"rows-new"_s);
    const TableTool::Result r = TableTool::Run({u"import"_s, old, target});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, QStringLiteral(
                         "tabletool: Cannot read the Paradox table %1/zflags.db: row 500, field "
                         "\"ok\" (block 2, at byte %2): the logical value 0x85 is neither true "
                         "nor false\n")
                         .arg(old)
                         .arg(badAt));
    // The target must be empty although the tables before this one had nothing wrong with them.
    EXPECT_TRUE(QDir(target).entryList(QDir::Files).isEmpty())
        << QDir(target).entryList(QDir::Files).join(u' ').toStdString();
}

// The tool run on a pseudo-terminal, as an operator runs it: everything that it writes there, and
// its exit code. When `interruptAt` is given, the tool gets SIGINT (Ctrl-C) once it has written
// that text.
struct TerminalRun {
    // Standard output and error mixed in the order of writing, as both go to the same terminal.
    QByteArray seen;
    // Stays -1 when a signal ends the tool, so it cannot be mistaken for an exit code of its own.
    int exitCode = -1;
};

TerminalRun RunOnTerminal(const QStringList& args, const QByteArray& interruptAt = {}) {
    // Holds the bytes that argv points into, so it must be complete before the pointers are taken
    // and must live until the child has called execv.
    std::vector<QByteArray> owned;
    owned.push_back(QByteArrayLiteral(UNITSEL_TABLETOOL));
    for (const QString& a : args)
        owned.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& a : owned)
        argv.push_back(a.data());
    // execv finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    int master = -1;
    // The child gets the new terminal as its standard input, output and error. The argument list
    // is built before the fork, so the child has nothing left to do but execv.
    const pid_t child = forkpty(&master, nullptr, nullptr, nullptr);
    if (child == 0) {
        execv(argv[0], argv.data());
        // Reached only if execv fails. _exit leaves without running the exit handlers copied from
        // the test process, and 127 then shows up as the exit code.
        _exit(127);
    }
    EXPECT_GT(child, 0);
    TerminalRun run;
    bool interrupted = false;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0)
            break; // EIO once the child has closed its side
        run.seen.append(buffer, n);
        // Searches everything seen so far, because the text may arrive split over two reads. The
        // flag keeps the signal to one.
        if (!interruptAt.isEmpty() && !interrupted && run.seen.contains(interruptAt)) {
            kill(child, SIGINT);
            interrupted = true;
        }
    }
    int status = 0;
    // Comes after the reading loop on purpose: a child that still had output to write could block
    // on a full terminal buffer while the parent waited for it.
    waitpid(child, &status, 0);
    close(master);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(PxlibImport, ALargeTableShowsItsProgressOnATerminalAndNowhereElse) {
    testsupport::TempFolder folder;
    const QString old = folder.File(u"old"_s);
    QDir().mkpath(old);
    Selections(70, 12000).table.Write(old + u"/vahed.db"_s);
    Courses(70).table.Write(old + u"/bdata.db"_s);

    const TerminalRun run = RunOnTerminal({u"import"_s, old, folder.File(u"tty"_s)});
    EXPECT_EQ(run.exitCode, 0) << run.seen.toStdString();
    const QByteArray& terminal = run.seen;
    // The carriage return puts the progress line at the start of the row, so that each new state
    // overwrites the last.
    EXPECT_TRUE(terminal.contains("\rvahed.db: 0 of 12000 rows")) << terminal.toStdString();
    EXPECT_TRUE(terminal.contains("\rvahed.db: 12000 of 12000 rows, ")) << terminal.toStdString();
    EXPECT_TRUE(terminal.contains(" rows/s")) << terminal.toStdString();
    // The line goes before the closing lines, which start on a clean line; a small table shows
    // none.
    EXPECT_TRUE(terminal.contains("\r\033[Kbdata.db: read 40 rows")) << terminal.toStdString();
    EXPECT_FALSE(terminal.contains("of 40 rows")) << terminal.toStdString();

    // The same import without a terminal: nothing may reach standard error, and the output must
    // hold no trace of the progress line.
    const TableTool::Result piped = TableTool::Run({u"import"_s, old, folder.File(u"pipe"_s)});
    ASSERT_EQ(piped.exitCode, 0) << piped.err.toStdString();
    EXPECT_TRUE(piped.err.isEmpty()) << piped.err.toStdString();
    EXPECT_FALSE(piped.out.contains(u"of 12000")) << piped.out.toStdString();
    // Checks the table from the terminal run, so showing progress must not cost or change a row.
    EXPECT_EQ(TableTool::Dump(folder.File(u"tty/vahed.db"_s)), Selections(70, 12000).dump);
}

TEST(PxlibImport, AnInterruptedImportKeepsNoneOfItsTables) {
    testsupport::TempFolder folder;
    const QString old = folder.File(u"old"_s);
    QDir().mkpath(old);
    Courses(70).table.Write(old + u"/bdata.db"_s);
    // pxlib takes its time for a large table: its 12 000 rows twenty times over, chained anew.
    Selections(70, 12000).table.Write(old + u"/vahed.db"_s);
    const QByteArray once = Contents(old + u"/vahed.db"_s);
    const qsizetype headerSize =
        static_cast<unsigned char>(once[2]) | static_cast<unsigned char>(once[3]) << 8;
    const qsizetype blockSize = 1024 * static_cast<unsigned char>(once[5]);
    const QByteArray blocks = once.mid(headerSize);
    QByteArray many = once.left(headerSize);
    for (int copy = 0; copy < 20; ++copy)
        many += blocks;
    // Whole blocks only. With 2 KiB blocks, 8-byte records go 255 to a block, so 12000 rows take
    // 48 blocks and twenty copies 960, well within a 16-bit block number.
    const auto count = static_cast<unsigned>((many.size() - headerSize) / blockSize);
    // Block numbers start at 1, and 0 ends the chain either way. The copies still carry the links
    // of the first one, so without this the chain would end after 12000 rows.
    for (unsigned b = 1; b <= count; ++b) {
        const qsizetype at = headerSize + (b - 1) * blockSize;
        Put16(many, at, b < count ? b + 1 : 0);
        Put16(many, at + 2, b - 1);
    }
    // The header must agree with the longer file: 20 * 12000 rows, and the new block count in the
    // words that follow.
    Put32(many, 0x06, 240000);
    Put16(many, 0x0A, count);
    Put16(many, 0x0C, count);
    Put16(many, 0x10, count);
    WriteContents(old + u"/vahed.db"_s, many);
    // Ctrl-C while the large table streams, after the small one has been committed.
    const QString target = folder.File(u"new"_s);
    // Waits for the progress line at row 0, so the signal arrives as the large table starts and
    // most of its rows are still to come.
    const TerminalRun run =
        RunOnTerminal({u"import"_s, old, target}, QByteArrayLiteral("vahed.db: 0 of 240000 rows"));
    // Exit code 1, not -1: the tool has to catch the signal and end by itself, which gives it the
    // chance to remove what it wrote.
    EXPECT_EQ(run.exitCode, 1) << run.seen.toStdString();
    EXPECT_TRUE(
        run.seen.contains("tabletool: the import was interrupted; none of its new tables was kept"))
        << run.seen.toStdString();
    // The small table must be gone as well, although it was finished before the signal came.
    EXPECT_TRUE(QDir(target).entryList(QDir::Files).isEmpty())
        << QDir(target).entryList(QDir::Files).join(u' ').toStdString();
}

} // namespace
