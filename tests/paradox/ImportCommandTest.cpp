/*
 * Runs the import command of tabletool on fixture Paradox tables and compares its exit code, its
 * messages and the files it leaves with fixed expectations. Each test imports into a TempFolder of
 * its own, because an import refuses a target table that exists already. What was written is read
 * back in two ways: TableTool::Dump gives the rows as text, and TableFixture::Query asks SQLite
 * for columns and keys, which a dump does not show. Exit code 0 stands for an import or help text
 * delivered, 1 for an import that was refused or failed, 2 for a call that was wrongly written.
 */
#include "support/FileContents.h"
#include "support/TableFixture.h"
#include "support/TableTool.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using db::Value;

using testsupport::Contents;
using testsupport::TableTool;

// PARADOX_FIXTURES must be a string literal set by the build: the compiler joins it to the slash,
// so "office" becomes the fixture root followed by /office.
QString Fixture(const QString& name) {
    return QStringLiteral(PARADOX_FIXTURES "/") + name;
}

// The dump has one line per row, with tabs between the fields and \N for a null. Row 8107 keeps
// its nulls apart from the stored 0 of row 8104, and row 8108 keeps the blanks around its first
// name. Two tests compare with this text, so a change to office/stdata.db has to be made here too.
const QString kStudents = QStringLiteral("8101\tعلي\tمحمدي\t1381\t1234\n"
                                         "8102\tمريم\tكريمي\t1381\t56789\n"
                                         "8103\tپرويز\tچگيني\t1382\t-7\n"
                                         "8104\tژاله\tگودرزي\t1380\t0\n"
                                         "8105\tرضا\tکياني\t1383\t2147483647\n"
                                         "8106\tزهرا\tمحمدي\t1383\t-2147483647\n"
                                         "8107\t\\N\tبي نام\t\\N\t\\N\n"
                                         "8108\t  فاطمه \tاحمدي\t-32767\t32767\n");

TEST(ImportCommand, AFolderOfTheFourTablesComesAcrossRowForRow) {
    testsupport::TempFolder folder;
    // Only the path is made here; the import has to create the folder itself.
    const QString target = folder.File(QStringLiteral("new"));
    const TableTool::Result r =
        TableTool::Run({QStringLiteral("import"), Fixture(QStringLiteral("office")), target});
    // Stops the test on a failed import, since the dumps below would have no tables to read.
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The whole output is compared, so the order of the four tables counts too, and it is not
    // alphabetical. The single arg() fills all four %1 markers, because QString::arg replaces
    // every occurrence of the lowest-numbered one.
    EXPECT_EQ(r.out, QStringLiteral(
                         "stdata.db: read 8 rows, wrote 8 rows to %1/stdata.db (code page 1256)\n"
                         "bdata.db: read 6 rows, wrote 6 rows to %1/bdata.db (code page 1256)\n"
                         "vahed.db: read 7 rows, wrote 7 rows to %1/vahed.db (code page 1256)\n"
                         "show.db: read 3 rows, wrote 3 rows to %1/show.db (code page 1256)\n")
                         .arg(target));

    EXPECT_EQ(TableTool::Dump(target + QStringLiteral("/stdata.db")), kStudents);
    EXPECT_EQ(TableTool::Dump(target + QStringLiteral("/bdata.db")),
              QStringLiteral("10\tرياضي عمومي 1\t3\n"
                             "11\tفيزيک پايه\t3\n"
                             "12\tبرنامه سازي کامپيوتر\t4\n"
                             "13\tزبان فارسي\t2\n"
                             "14\tتربيت بدني\t1\n"
                             "15\tآمار و احتمال\t3\n"));
    // The row with student code 0 stays between 8102 and 8103: rows keep the table's order and are
    // not sorted, and a stored 0 comes out as 0, not as \N.
    EXPECT_EQ(
        TableTool::Dump(target + QStringLiteral("/vahed.db")),
        QStringLiteral("8101\t10\n8101\t11\n8102\t12\n0\t13\n8103\t10\n8104\t14\n8105\t15\n"));
    EXPECT_EQ(TableTool::Dump(target + QStringLiteral("/show.db")),
              QStringLiteral("8101\tعلي\tمحمدي\t1234\t1381\tرياضي عمومي 1\t3\n"
                             "8101\tعلي\tمحمدي\t1234\t1381\tفيزيک پايه\t3\n"
                             "8103\tپرويز\tچگيني\t-7\t1382\tرياضي عمومي 1\t3\n"));

    // Same fields, kinds, text sizes and key as the legacy tables.
    const auto layout = [&](const char* table) {
        // Builds one string per table, such as "code INTEGER key, name VARCHAR(30), vahed
        // SMALLINT", so that a difference in name, type, size, order or key shows in a single
        // comparison.
        QStringList columns;
        for (const auto& c : testsupport::TableFixture::Query(
                 target + u'/' + QLatin1String(table) + QStringLiteral(".db"),
                 QStringLiteral("SELECT name, type, pk FROM pragma_table_info('%1')")
                     .arg(QLatin1String(table)))) {
            // SQLite gives pk as 0 for a column outside the key and as its place in the key,
            // counted from 1, otherwise; any value but 0 therefore marks a key column.
            columns << c[0].Text() + u' ' + c[1].Text() +
                           (c[2].Integer() ? QStringLiteral(" key") : QString());
        }
        return columns.join(u", ");
    };
    EXPECT_EQ(layout("stdata"), u"code INTEGER, fname VARCHAR(20), lname VARCHAR(25), "
                                u"entered SMALLINT, nidnumber INTEGER");
    // Of the four tables this is the one with a key, and the import must neither lose it nor give
    // the others one.
    EXPECT_EQ(layout("bdata"), u"code INTEGER key, name VARCHAR(30), vahed SMALLINT");
    EXPECT_EQ(layout("vahed"), u"stcode INTEGER, bcode INTEGER");
    EXPECT_EQ(layout("show"), u"code INTEGER, fname VARCHAR(20), lname VARCHAR(25), nid INTEGER, "
                              u"enter SMALLINT, bname VARCHAR(30), bvahed SMALLINT");
}

// The rows of office/bdata.db again, expected from both tables whose header count is wrong. It is
// a char16_t pointer to fit the dump member of the cases below.
const char16_t* const kCourses = u"10\tرياضي عمومي 1\t3\n"
                                 u"11\tفيزيک پايه\t3\n"
                                 u"12\tبرنامه سازي کامپيوتر\t4\n"
                                 u"13\tزبان فارسي\t2\n"
                                 u"14\tتربيت بدني\t1\n"
                                 u"15\tآمار و احتمال\t3\n";

TEST(ImportCommand, SingleTablesMatchTheirDumps) {
    // The file is a fixture name, the options go before the two paths, the dump is the full
    // expected content, and says is just a part of the output. mislabelled.db comes twice: with
    // --codepage 1256 its bytes read as Persian, without it they become Latin letters and the
    // output advises a second import.
    const struct {
        const char16_t* file;
        QStringList options;
        const char16_t* dump;
        const char16_t* says;
    } cases[] = {
        {u"kinds.db",
         {},
         u"1\tplain\t0\t0\t0\t1\t0\n"
         u"2\t\\N\t\\N\t\\N\t\\N\t\\N\t\\N\n"
         u"3\tnegative\t-1\t-1\t-0.5\t730120\t1\n"
         u"4\tedges\t-32767\t-2147483647\t-1.0000000000000001e+300\t2147483647\t0\n"
         u"5\tmax\t32767\t2147483647\t1.5000000000000001e-300\t0\t1\n"
         u"6\ttwelve chars\t1\t1\t3.25\t737425\t\\N\n"
         u"7\tx\t256\t65536\t1234567.125\t2\t\\N\n",
         u"read 7 rows, wrote 7 rows"},
        {u"keyed2.db", {}, u"1\t1\t17.5\n1\t2\t12\n2\t1\t20\n", u"read 3 rows, wrote 3 rows"},
        {u"v35.db", {}, u"1\tAlgebra\n2\tPhysics\n3\t\\N\n", u"(code page 437)"},
        {u"empty.db", {}, u"", u"read 0 rows, wrote 0 rows"},
        // A header count that the blocks do not bear out: the blocks hold the rows.
        {u"bad/count-high.db",
         {},
         kCourses,
         u"(code page 1256); its header counts 9 rows, but its blocks hold 6, and the rows of its "
         u"blocks were taken\n"},
        {u"bad/count-low.db", {}, kCourses, u"read 6 rows, wrote 6 rows"},
        {u"mislabelled.db",
         {QStringLiteral("--codepage"), QStringLiteral("1256")},
         u"8101\tعلي\tمحمدي\t1381\t1234\n"
         u"8102\tمريم\tكريمي\t1381\t56789\n"
         u"8103\tپرويز\tچگيني\t1382\t-7\n"
         u"8104\tژاله\tگودرزي\t1380\t0\n",
         u"(code page 1256)"},
        {u"mislabelled.db",
         {},
         u"8101\tÚáí\tãÍãÏí\t1381\t1234\n"
         u"8102\tãÑíã\tßÑíãí\t1381\t56789\n"
         u"8103\t\u0081ÑæíÒ\t\u008d\u0090íäí\t1382\t-7\n"
         u"8104\tŽÇáå\t\u0090æÏÑÒí\t1380\t0\n",
         u"import it again with --codepage 1256"},
    };
    for (const auto& c : cases) {
        const QString file = QString::fromUtf16(c.file);
        SCOPED_TRACE(file.toStdString());
        // A fresh folder for each case, because all of them write to out.db and the second would
        // otherwise be refused.
        testsupport::TempFolder folder;
        const QString target = folder.File(QStringLiteral("out.db"));
        const TableTool::Result r = TableTool::Run(QStringList{QStringLiteral("import")} +
                                                   c.options + QStringList{Fixture(file), target});
        // An ASSERT leaves the whole test, so after a failed import the remaining cases do not
        // run.
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(r.out.contains(QString::fromUtf16(c.says))) << r.out.toStdString();
        // Doubles are dumped with up to 17 significant digits, so the -1.0e300 in kinds.db reads
        // -1.0000000000000001e+300 while 3.25 stays short.
        EXPECT_EQ(TableTool::Dump(target), QString::fromUtf16(c.dump));
    }
    // A two-field key stays a two-field key.
    testsupport::TempFolder folder;
    // The destination is an existing folder here, not a file name; the table lands in it under its
    // own name, keyed2.db.
    ASSERT_EQ(TableTool::Run(
                  {QStringLiteral("import"), Fixture(QStringLiteral("keyed2.db")), folder.Path()})
                  .exitCode,
              0);
    // Sorting by pk lists the key columns in key order, so swapped key fields would fail as well
    // as a missing one.
    EXPECT_EQ(testsupport::TableFixture::Query(
                  folder.File(QStringLiteral("keyed2.db")),
                  QStringLiteral("SELECT name FROM pragma_table_info('keyed2') WHERE pk > 0 "
                                 "ORDER BY pk")),
              (QList<QList<Value>>{{Value(u"stcode")}, {Value(u"bcode")}}));
}

TEST(ImportCommand, RefusesToOverwriteAndWritesNothingThen) {
    testsupport::TempFolder folder;
    const QString target = folder.File(QStringLiteral("new"));
    const QString office = Fixture(QStringLiteral("office"));
    ASSERT_EQ(TableTool::Run({QStringLiteral("import"), office, target}).exitCode, 0);
    // Kept as raw bytes: the refused second import must leave the file untouched, not merely with
    // the same rows.
    const QByteArray before = Contents(target + QStringLiteral("/stdata.db"));

    const TableTool::Result again = TableTool::Run({QStringLiteral("import"), office, target});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(again.err.contains(u"stdata.db exists already; it is not overwritten"))
        << again.err.toStdString();
    EXPECT_EQ(Contents(target + QStringLiteral("/stdata.db")), before);

    // One table file already there: the other three are not made either.
    const QString partial = folder.File(QStringLiteral("partial"));
    // QFile::copy does not create folders, so this one has to exist first.
    QDir().mkpath(partial);
    QFile::copy(target + QStringLiteral("/vahed.db"), partial + QStringLiteral("/vahed.db"));
    // This also guards the setup: had the copy failed, nothing would stand in the way and the
    // import would return 0.
    EXPECT_EQ(TableTool::Run({QStringLiteral("import"), office, partial}).exitCode, 1);
    // vahed.db comes third in the import's order, after stdata.db and bdata.db, so finding it
    // alone shows that nothing remains of the tables before it either.
    EXPECT_EQ(QDir(partial).entryList(QDir::Files), QStringList{QStringLiteral("vahed.db")});

    // The same refusal when a single table is given with a target file instead of a folder.
    const TableTool::Result file =
        TableTool::Run({QStringLiteral("import"), office + QStringLiteral("/bdata.db"),
                        target + QStringLiteral("/bdata.db")});
    EXPECT_EQ(file.exitCode, 1);
    EXPECT_TRUE(file.err.contains(u"bdata.db exists already")) << file.err.toStdString();
}

TEST(ImportCommand, ADamagedOrForeignTableFailsWithItsReasonAndLeavesNoFile) {
    // Each file has one fault and the exact reason reported for it. In truncated.db, for example,
    // block 1 starts at byte 2048 and a block takes 1024 bytes, so block 2 starts at 2048 + 1024 =
    // 3072 and must end at 4096, but the file stops at 3112.
    const struct {
        const char16_t* file;
        const char16_t* says;
    } cases[] = {
        {u"truncated.db",
         u"the file is cut short: block 2 (at byte 3072) needs 4096 bytes, the file has 3112"},
        {u"header-cut.db", u"the file is 60 bytes long, too short for a table header"},
        {u"record-size.db", u"its fields take 36 bytes, but its header gives a record size of 37"},
        {u"index-file.db", u"it is a Paradox index file (file type 1), not a table"},
        {u"block-size.db", u"its header gives an invalid block size (5)"},
        {u"version.db", u"its header gives an unknown Paradox version (2)"},
        {u"key-count.db", u"it is keyed, but its header gives 4 key fields of 3 fields"},
        {u"loop.db",
         u"its block chain runs in a loop: block 3 links back to block 1 (at byte 2048)"},
        {u"block-beyond.db", u"block 1 links to block 9, but the file holds 2 blocks"},
        {u"block-overfull.db",
         u"block 1 (at byte 2048) gives an impossible place (1440) for its last record"},
        {u"memo.db",
         u"field \"notes\" is a memo field (type 0x0c), which the import cannot carry over"},
        {u"currency.db",
         u"field \"fee\" is a money field (type 0x05), which the import cannot carry over"},
        {u"password.db",
         u"it is protected by a password; remove the password in Paradox and import it again"},
        {u"logical.db",
         u"row 1, field \"ok\" (block 1, at byte 2054): the logical value 0x85 is neither true "
         u"nor false"},
        {u"names.db", u"two fields are named \"CODE\""},
        {u"sqlite.db", u"it is a table file of this program already, not a Paradox table"},
    };
    for (const auto& c : cases) {
        const QString source = Fixture(QStringLiteral("bad/") + QString::fromUtf16(c.file));
        SCOPED_TRACE(source.toStdString());
        testsupport::TempFolder folder;
        const TableTool::Result r = TableTool::Run(
            {QStringLiteral("import"), source, folder.File(QStringLiteral("out.db"))});
        EXPECT_EQ(r.exitCode, 1);
        // The full error text is compared, so a second message would fail the case. Passing both
        // values to one arg() call fills the markers together, and a percent sign in the source
        // path cannot be taken for a marker.
        EXPECT_EQ(r.err, QStringLiteral("tabletool: Cannot read the Paradox table %1: %2\n")
                             .arg(source, QString::fromUtf16(c.says)));
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
        // The reason may come to light only after some rows were read, as with a bad value inside
        // a block; even then no target file may remain.
        EXPECT_FALSE(QFileInfo::exists(folder.File(QStringLiteral("out.db"))));
    }

    // A folder with one damaged table among good ones imports none of them.
    testsupport::TempFolder folder;
    const QString old = folder.File(QStringLiteral("old"));
    QDir().mkpath(old);
    for (const char* t : {"stdata.db", "bdata.db", "vahed.db"}) {
        QFile::copy(Fixture(QStringLiteral("office/") + QLatin1String(t)),
                    old + u'/' + QLatin1String(t));
    }
    // The damaged table takes the place of show.db, the last in the import's order, so the three
    // good ones come before it.
    QFile::copy(Fixture(QStringLiteral("bad/truncated.db")), old + QStringLiteral("/show.db"));
    const TableTool::Result r =
        TableTool::Run({QStringLiteral("import"), old, folder.File(QStringLiteral("new"))});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(u"show.db: the file is cut short")) << r.err.toStdString();
    // QDir lists nothing for a folder that does not exist, so this holds whether or not the import
    // made the folder; what counts is that no table is in it.
    EXPECT_TRUE(QDir(folder.File(QStringLiteral("new"))).entryList(QDir::Files).isEmpty());

    // A FIFO named like a table is refused at once: an ordinary open would wait for a writer.
    const QString fifo = folder.File(QStringLiteral("stdata.db"));
    // Without the FIFO the import would fail for another reason, hence the ASSERT. encodeName
    // turns the path into the bytes the file system uses, and the temporary it returns lives until
    // the call is over.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const TableTool::Result f =
        TableTool::Run({QStringLiteral("import"), fifo, folder.File(QStringLiteral("out.db"))});
    EXPECT_EQ(f.exitCode, 1);
    // The message says "Cannot open", not "Cannot read" as for the damaged tables: the file is
    // turned down before any of its content is looked at.
    EXPECT_EQ(f.err, QStringLiteral(
                         "tabletool: Cannot open the Paradox table %1: it is not a regular file\n")
                         .arg(fifo));
    EXPECT_FALSE(QFileInfo::exists(folder.File(QStringLiteral("out.db"))));
}

TEST(ImportCommand, OldFolderNamesInCapitalsBecomeTheNamesTheProgramOpens) {
    testsupport::TempFolder folder;
    const QString old = folder.File(QStringLiteral("OLD"));
    QDir().mkpath(old);
    // One name wholly in capitals and one in mixed case; both must come out in lower case. The
    // folder holds just two of the four tables, which is enough for an import.
    QFile::copy(Fixture(QStringLiteral("office/stdata.db")), old + QStringLiteral("/STDATA.DB"));
    QFile::copy(Fixture(QStringLiteral("office/vahed.db")), old + QStringLiteral("/Vahed.db"));
    const QString target = folder.File(QStringLiteral("new"));
    const TableTool::Result r = TableTool::Run({QStringLiteral("import"), old, target});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Sorted by name, so the comparison does not depend on the order in which the file system
    // lists the entries.
    EXPECT_EQ(QDir(target).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("stdata.db"), QStringLiteral("vahed.db")}));
    EXPECT_EQ(TableTool::Dump(target + QStringLiteral("/stdata.db")), kStudents);
}

TEST(ImportCommand, BadArgumentsSayHowToCallIt) {
    testsupport::TempFolder folder;
    QDir().mkpath(folder.File(QStringLiteral("nothing")));
    // A folder of new table files is no old office's folder.
    QDir().mkpath(folder.File(QStringLiteral("new-files")));
    QFile::copy(Fixture(QStringLiteral("bad/sqlite.db")),
                folder.File(QStringLiteral("new-files/stdata.db")));
    const QString stdata = Fixture(QStringLiteral("office/stdata.db"));
    const QString out = folder.File(QStringLiteral("out.db"));
    // Exit code 2 goes with a message that ends in the usage line, for a call that cannot be
    // understood. Exit code 1 is for a well-formed call that cannot be carried out, such as an
    // unknown code page or a missing source. The option is given both as "--codepage N" and as
    // "--codepage=N".
    const struct {
        QStringList args;
        int exitCode;
        const char16_t* says;
    } cases[] = {
        {{},
         2,
         u"tabletool import: An old folder or table and a new one expected, 0 given. "
         u"Usage: tabletool import [options] SRC DEST\n"},
        {{stdata}, 2, u"expected, 1 given. Usage: tabletool import"},
        {{stdata, out, out}, 2, u"expected, 3 given. Usage: tabletool import"},
        {{QStringLiteral("--codepage"), QStringLiteral("arabic"), stdata, out},
         2,
         u"The code page is a number, not 'arabic'. Usage"},
        {{QStringLiteral("--codepage=0"), stdata, out}, 2, u"not '0'. Usage"},
        {{QStringLiteral("--codepage")}, 2, u"Missing value after '--codepage'. Usage"},
        {{QStringLiteral("--cp=1256"), stdata, out}, 2, u"Unknown option 'cp'. Usage"},
        {{QStringLiteral("--codepage=9999"), stdata, out}, 1, u"code page 9999 is not known"},
        {{folder.File(QStringLiteral("missing")), out}, 1, u"missing does not exist"},
        {{folder.File(QStringLiteral("nothing")), folder.File(QStringLiteral("new"))},
         1,
         u"nothing holds no Paradox table: it has no table files (*.db)"},
        {{folder.File(QStringLiteral("new-files")), folder.File(QStringLiteral("new"))},
         1,
         u"new-files holds no Paradox table: none of its table files (stdata.db) is one"},
        {{Fixture(QStringLiteral("office")), stdata},
         1,
         u"stdata.db is a file; a folder is imported into a folder"},
    };
    for (const auto& c : cases) {
        // The command name is put in front here, so the first case, with no arguments, runs
        // "tabletool import" alone.
        const TableTool::Result r = TableTool::Run(QStringList{QStringLiteral("import")} + c.args);
        // There is no trace in this loop, so the joined arguments tell which case failed.
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.join(u' ').toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf16(c.says))) << r.err.toStdString();
        // The cases share one folder, so a file left by one of them would fail this check in the
        // later ones too.
        EXPECT_FALSE(QFileInfo::exists(out));
    }
    // Help that was asked for is a success and goes to standard output, while the usage line after
    // a wrong call goes to standard error.
    const TableTool::Result help =
        TableTool::Run({QStringLiteral("import"), QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.startsWith(u"Usage: tabletool import [options] SRC DEST\n"))
        << help.out.toStdString();
    EXPECT_TRUE(help.out.contains(u"--codepage <N>")) << help.out.toStdString();
    EXPECT_TRUE(help.err.isEmpty());
}

} // namespace
