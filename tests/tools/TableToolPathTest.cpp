// tabletool reads and writes exactly the files and folders it is given, relative paths included,
// whatever the working folder holds: a decoy set of tables there must never be read or written.
#include "support/TableFixture.h"
#include "support/TableTool.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using db::Value;
using testsupport::TableFixture;
using testsupport::TableTool;

struct PathCase {
    const char* name;
    QStringList args;
    int exitCode;
    const char* says; // on standard output when it succeeds, on standard error when it fails
    const char* made; // a file that the command makes, relative to the working folder
    bool needsOrdinaryUser = false; // the superuser searches any folder
};

void PrintTo(const PathCase& c, std::ostream* out) {
    *out << c.name;
}

// The four tables with one student of the given last name, in the working folder.
void TablesWithStudent(const QString& lastName) {
    TableFixture::CreateDefaultTables();
    TableFixture::Insert(QStringLiteral("stdata.db"), QStringLiteral("stdata"),
                         {{Value(1), Value(u"f"), Value(lastName), Value(), Value()}});
}

class TableToolPaths : public testing::TestWithParam<PathCase> {
protected:
    void SetUp() override {
        // The decoy in the working folder, the real tables in sub/.
        TablesWithStudent(QStringLiteral("decoy"));
        for (const char* name : {"sub", "made", "copied", "locked"})
            ASSERT_TRUE(QDir().mkdir(QString::fromLatin1(name)));
        ASSERT_TRUE(QDir::setCurrent(QStringLiteral("sub")));
        TablesWithStudent(QStringLiteral("real"));
        ASSERT_TRUE(QDir::setCurrent(QStringLiteral("..")));
        QFile file(QStringLiteral("afile"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(QDir().mkdir(QStringLiteral("old")));
        for (const char* table : {"stdata.db", "bdata.db", "vahed.db", "show.db"})
            ASSERT_TRUE(
                QFile::copy(QStringLiteral(UNITSEL_SOURCE_DIR "/tests/fixtures/paradox/office/") +
                                QLatin1String(table),
                            QStringLiteral("old/") + QString::fromLatin1(table).toUpper()));
        ASSERT_EQ(chmod("locked", 0600), 0);
        decoy_ = TableTool::Dump(QStringLiteral("stdata.db"));
    }
    void TearDown() override {
        chmod("locked", 0700);
        // Whatever the command did, the working folder's own tables are as they were.
        EXPECT_EQ(TableTool::Dump(QStringLiteral("stdata.db")), decoy_);
    }

    testsupport::TempFolder folder_;
    QString decoy_;
};

TEST_P(TableToolPaths, ReadsAndWritesOnlyWhatItIsGiven) {
    const PathCase& c = GetParam();
    if (c.needsOrdinaryUser && geteuid() == 0)
        GTEST_SKIP() << "the superuser searches any folder";
    const TableTool::Result r = TableTool::Run(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
    const QString said = QString::fromUtf8(c.says);
    if (c.exitCode == 0) {
        EXPECT_TRUE(r.out.contains(said)) << r.out.toStdString();
        EXPECT_FALSE(r.out.contains(u"decoy")) << r.out.toStdString();
    } else {
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("tabletool: ") + said)) << r.err.toStdString();
        // The path as given, in the engine's message made absolute.
        if (c.args[0] == u"dump") {
            EXPECT_TRUE(r.err.contains(c.args[1])) << r.err.toStdString();
        }
        EXPECT_EQ(r.out, QString());
    }
    if (*c.made != '\0') {
        EXPECT_TRUE(QFileInfo::exists(QString::fromUtf8(c.made))) << c.made;
    }
    EXPECT_EQ(
        QDir(QStringLiteral("made")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size(),
        c.args.contains(QStringLiteral("made")) && c.exitCode == 0 ? 4 : 0);
}

QString Absolute(const char* path) {
    return QDir::current().absoluteFilePath(QString::fromUtf8(path));
}

INSTANTIATE_TEST_SUITE_P(
    Commands, TableToolPaths,
    testing::Values(
        PathCase{"DumpOfARelativePath", {"dump", "sub/stdata.db"}, 0, "real", ""},
        PathCase{"DumpWhereTheFolderDoesNotExist",
                 {"dump", "no/such/folder/stdata.db"},
                 1,
                 "The table file does not exist.\nFile: ",
                 ""},
        PathCase{"DumpOfAFolder", {"dump", "sub"}, 1, "sub is a folder, not a table file", ""},
        PathCase{
            "CreateInARelativeFolder", {"create", "made"}, 0, "made/stdata.db", "made/show.db"},
        PathCase{"CreateInAFile", {"create", "afile"}, 1, "afile is a file, not a folder", ""},
        PathCase{"CreateInAMissingFolderMakesIt",
                 {"create", "no/such"},
                 0,
                 "no/such/stdata.db",
                 "no/such/show.db"},
        PathCase{"CopyBetweenRelativeFolders",
                 {"copy", "sub", "copied"},
                 0,
                 "stdata: copied 1 rows",
                 "copied/vahed.db"},
        PathCase{
            "CopyFromAFile", {"copy", "afile", "copied"}, 1, "afile is a file, not a folder", ""},
        PathCase{"CopyIntoAFile", {"copy", "sub", "afile"}, 1, "afile is a file, not a folder", ""},
        PathCase{"CopyFromAMissingFolder",
                 {"copy", "no/such", "copied"},
                 1,
                 "the folder does not exist: no/such",
                 ""},
        PathCase{"CopyFromAFolderThatMayNotBeSearched",
                 {"copy", "locked", "copied"},
                 1,
                 "the folder locked may not be searched",
                 "",
                 true},
        PathCase{"ImportBetweenRelativeFolders",
                 {"import", "old", "imported"},
                 0,
                 "imported/stdata.db",
                 "imported/bdata.db"},
        PathCase{"ImportIntoAFile",
                 {"import", "old", "afile"},
                 1,
                 "afile is a file; a folder is imported into a folder",
                 ""},
        PathCase{"ImportOfOneTableIntoAMissingFolder",
                 {"import", "old/STDATA.DB", "no/such/stdata.db"},
                 1,
                 "the folder does not exist: no/such",
                 ""}),
    [](const testing::TestParamInfo<PathCase>& param) { return std::string(param.param.name); });

// The copy reads the source folder's own files, and the dump the copy's: the real rows, never the
// decoy of the working folder.
TEST_F(TableToolPaths, TheCopyOfARelativeFolderHoldsItsRows) {
    ASSERT_EQ(
        TableTool::Run({QStringLiteral("copy"), QStringLiteral("sub"), QStringLiteral("copied")})
            .exitCode,
        0);
    EXPECT_EQ(TableTool::Dump(QStringLiteral("copied/stdata.db")),
              QStringLiteral("1\tf\treal\t\\N\t\\N\n"));
    EXPECT_EQ(TableTool::Dump(Absolute("copied/stdata.db")),
              QStringLiteral("1\tf\treal\t\\N\t\\N\n"));
}

// A source file cut inside a page is not carried on: the copy stops with the engine's refusal and
// leaves nothing at its destination.
TEST_F(TableToolPaths, ACopyOfAFileCutInsideAPageIsRefusedAndLeavesNothing) {
    QFile cut(QStringLiteral("sub/stdata.db"));
    ASSERT_TRUE(cut.resize(cut.size() - 100));
    const TableTool::Result r =
        TableTool::Run({QStringLiteral("copy"), QStringLiteral("sub"), QStringLiteral("copied")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.startsWith(u"tabletool: The table file is damaged.\nIts length is "))
        << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(Absolute("sub/stdata.db"))) << r.err.toStdString();
    EXPECT_TRUE(QDir(QStringLiteral("copied")).isEmpty());
}

} // namespace
