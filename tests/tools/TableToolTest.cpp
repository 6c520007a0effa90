/*
 * Runs tabletool through TableTool::Run and judges each call by its exit code, its standard output
 * and its standard error. Success gives 0, a file or folder that is not to be had gives 1, and a
 * wrong command line gives 2. What a command left on disk is looked at with TableFixture queries,
 * not with the tool itself. The misuse cases are rows of BadCall that one parameterised test runs,
 * with a fresh temporary folder for each row.
 */
#include "support/TableTool.h"

#include "support/TableFixture.h"
#include "support/TempFolder.h"

#include <QFile>
#include <gtest/gtest.h>
#include <string>

namespace {

using db::Value;

using testsupport::TableTool;

// Goes from create to a second create on the same folder. In between it checks that the tables
// answer a query with no rows and that stdata has its declared columns, then puts one row into
// bdata so that a table made anew could be told from the old one.
TEST(TableTool, CreateMakesTheFourEmptyTablesAndRefusesToOverwrite) {
    testsupport::TempFolder folder;
    const TableTool::Result made = TableTool::Run({QStringLiteral("create"), folder.Path()});
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    for (const char* table : {"stdata", "bdata", "vahed", "show"})
        EXPECT_TRUE(testsupport::TableFixture::Query(
                        folder.File(QLatin1String(table) + QStringLiteral(".db")),
                        QStringLiteral("SELECT * FROM ") + QLatin1String(table))
                        .isEmpty());
    // The schema is read from SQLite's own table description, so a changed column name, declared
    // type, length or column order fails here even while the table is still empty.
    const auto columns = testsupport::TableFixture::Query(
        folder.File(QStringLiteral("stdata.db")),
        QStringLiteral("SELECT name, type FROM pragma_table_info('stdata')"));
    EXPECT_EQ(columns, (QList<QList<Value>>{{Value(u"code"), Value(u"INTEGER")},
                                            {Value(u"fname"), Value(u"VARCHAR(30)")},
                                            {Value(u"lname"), Value(u"VARCHAR(40)")},
                                            {Value(u"entered"), Value(u"INTEGER")},
                                            {Value(u"nidnumber"), Value(u"INTEGER")}}));

    testsupport::TableFixture::Insert(folder.File(QStringLiteral("bdata.db")),
                                      QStringLiteral("bdata"),
                                      {{Value(1), Value(u"ریاضی"), Value(3)}});
    const TableTool::Result again = TableTool::Run({QStringLiteral("create"), folder.Path()});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(again.err.contains(u"exists already")) << again.err.toStdString();
    // One row is still there: the refusal came before bdata was touched. An exit code of 1 alone
    // would not show that.
    EXPECT_EQ(testsupport::TableFixture::Query(folder.File(QStringLiteral("bdata.db")),
                                               QStringLiteral("SELECT * FROM bdata"))
                  .size(),
              1);
}

// The second row holds the hard cases. Its empty fname shows as nothing between two tabs, its
// missing numbers as \N, and the tab and the backslash inside lname as \t and \\, so a line splits
// at its real tabs into exactly five fields.
TEST(TableTool, DumpShowsRowsAsTabSeparatedLinesWithNoValueDistinctFromEmptyText) {
    testsupport::TempFolder folder;
    // The tables are made under relative names but dumped through the folder's path. That works
    // only while the temporary folder is the working folder, so the folder has to be declared
    // first.
    testsupport::TableFixture::CreateDefaultTables();
    testsupport::TableFixture::Insert(
        QStringLiteral("stdata.db"), QStringLiteral("stdata"),
        {{Value(7), Value(u"رضا"), Value(u"احمدی"), Value(1400), Value(123)},
         {Value(8), Value(u""), Value(u"a\tb\\c"), Value(), Value()}});
    const TableTool::Result dump =
        TableTool::Run({QStringLiteral("dump"), folder.File(QStringLiteral("stdata.db"))});
    ASSERT_EQ(dump.exitCode, 0) << dump.err.toStdString();
    EXPECT_EQ(dump.out, QStringLiteral("7\tرضا\tاحمدی\t1400\t123\n8\t\ta\\tb\\\\c\t\\N\t\\N\n"));
}

// Each row gives the start of the expected output and a piece found anywhere in it. The last two
// rows ask for help after a command and must get that command's own usage, without the file or
// folder the command otherwise demands.
TEST(TableTool, HelpAndVersionGoToStandardOutputWithExitCodeZero) {
    const struct {
        QStringList args;
        const char16_t* begins;
        const char16_t* holds;
    } cases[] = {
        {{QStringLiteral("--help")}, u"Usage: tabletool [options] COMMAND", u"import SRC DEST"},
        {{QStringLiteral("-h")}, u"Usage: tabletool [options] COMMAND", u"dump [--header] FILE"},
        {{QStringLiteral("--version")}, u"tabletool 1.", u"\n"},
        {{QStringLiteral("dump"), QStringLiteral("--help")},
         u"Usage: tabletool dump [options] FILE",
         u"--header"},
        {{QStringLiteral("create"), QStringLiteral("-h")},
         u"Usage: tabletool create [options] DIR",
         u"there already"},
    };
    for (const auto& c : cases) {
        const TableTool::Result r = TableTool::Run(c.args);
        const std::string shown = c.args.join(u' ').toStdString();
        EXPECT_EQ(r.exitCode, 0) << shown;
        EXPECT_TRUE(r.out.startsWith(QString::fromUtf16(c.begins))) << r.out.toStdString();
        EXPECT_TRUE(r.out.contains(QString::fromUtf16(c.holds))) << r.out.toStdString();
        EXPECT_EQ(r.err, QString()) << shown;
    }
}

// A misuse, or a file or folder that is not to be had: the exit code and what is said.
struct BadCall {
    // Becomes the last part of the test's name, so it must be unique among the rows and hold only
    // letters, digits and underscores.
    const char* name;
    QStringList args; // "@" stands for the test's folder
    // 2 for a wrong command line, 1 for a file or folder problem. The value 2 also switches on the
    // one-line check in the test.
    int exitCode;
    // A piece to be found anywhere in standard error, not the whole message.
    const char16_t* says;
};

class TableToolBadCall : public testing::TestWithParam<BadCall> {};

TEST_P(TableToolBadCall, ExitsNonZeroWithAClearMessage) {
    testsupport::TempFolder folder;
    // A regular file where a folder would have to be made.
    QFile plain(folder.File(QStringLiteral("plain")));
    // Opening for writing is what makes the file. The CreateUnderAFile row then asks for a folder
    // below it, which no file system can give.
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    QStringList args = GetParam().args;
    // Works on a copy, since the parameter is const. "@/missing.db" becomes the temporary folder's
    // path followed by "/missing.db"; arguments without the sign stay as they are.
    args.replaceInStrings(QStringLiteral("@"), folder.Path());
    const TableTool::Result r = TableTool::Run(args);
    const std::string shown = args.join(u' ').toStdString();
    EXPECT_EQ(r.exitCode, GetParam().exitCode) << shown;
    EXPECT_TRUE(r.err.contains(QString::fromUtf16(GetParam().says))) << r.err.toStdString();
    EXPECT_EQ(r.out, QString()) << shown;
    // A misuse of a command says what was wrong and the usage, in one line.
    if (GetParam().exitCode == 2 && !args.isEmpty()) {
        // The call without arguments is left out because it is answered with the general usage
        // itself and not with a single "tabletool ...:" line.
        EXPECT_EQ(r.err.count(u'\n'), 1) << r.err.toStdString();
    }
}

// A fault found before a command is known is reported as "tabletool:", a misuse of a known command
// as "tabletool dump:" or "tabletool create:". Options are named without their dashes.
// DumpUnknownOption also passes a file, so that the option is its one fault.
INSTANTIATE_TEST_SUITE_P(
    TableTool, TableToolBadCall,
    testing::Values(BadCall{"NoCommand", {}, 2, u"Usage: tabletool [options] COMMAND"},
                    BadCall{"UnknownCommand",
                            {QStringLiteral("frobnicate")},
                            2,
                            u"tabletool: Unknown command 'frobnicate'."},
                    BadCall{"UnknownOption",
                            {QStringLiteral("--frobnicate")},
                            2,
                            u"tabletool: Unknown option 'frobnicate'."},
                    BadCall{"DumpWithoutFile",
                            {QStringLiteral("dump")},
                            2,
                            u"tabletool dump: One table file expected."},
                    BadCall{"DumpUnknownOption",
                            {QStringLiteral("dump"), QStringLiteral("-x"), QStringLiteral("f.db")},
                            2,
                            u"tabletool dump: Unknown option 'x'."},
                    BadCall{"CreateTwoFolders",
                            {QStringLiteral("create"), QStringLiteral("a"), QStringLiteral("b")},
                            2,
                            u"tabletool create: One folder or database URL expected."},
                    BadCall{"DumpMissingFile",
                            {QStringLiteral("dump"), QStringLiteral("@/missing.db")},
                            1,
                            u"does not exist"},
                    BadCall{"CreateUnderAFile",
                            {QStringLiteral("create"), QStringLiteral("@/plain/office")},
                            1,
                            u"tabletool: the folder cannot be made: "}),
    [](const testing::TestParamInfo<BadCall>& row) { return std::string(row.param.name); });

} // namespace
