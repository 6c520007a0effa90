// The installed launcher, started as the menu starts it: it makes the user's data folder with
// its four tables on the first start, then the installed program runs there and shows its main
// window. The window probe reports what the program showed and closes it as the operator would.
#include "install/InstalledTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

const QStringList kTables{"stdata.db", "bdata.db", "vahed.db", "show.db"};
const QString kMainTitle = QStringLiteral("انتخواب واحد دانشجويان");

class Launcher : public ::testing::Test {
protected:
    Launcher() {
        // A blank in the home folder's name catches a launcher that forgets its quotes.
        home_ = temp_.filePath(QStringLiteral("home dir"));
        QDir().mkpath(home_);
    }

    QString Temp(const QString& name) const { return temp_.filePath(name); }
    QString DefaultFolder() const { return home_ + QStringLiteral("/.local/share/unitselection"); }
    // The user's setting file, with the given text.
    void WriteSetting(const QByteArray& text) const {
        const QString folder = home_ + QStringLiteral("/.config/unitselection");
        QDir().mkpath(folder);
        QFile file(folder + QStringLiteral("/unitselection.conf"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    struct Start {
        InstalledTree::Run run;
        // The probe's report: shown, title, desktop, icon, cwd, box, text (\n kept).
        QMap<QString, QString> seen;
    };

    // Starts the installed launcher; xdgDataHome: nullptr leaves XDG_DATA_HOME unset.
    Start StartFromMenu(const char* xdgDataHome = nullptr,
                        const QStringList& arguments = {}) const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("XDG_DATA_HOME"));
        // The setting is looked for in the home given, as when nothing names another place.
        environment.remove(QStringLiteral("XDG_CONFIG_HOME"));
        if (xdgDataHome != nullptr)
            environment.insert(QStringLiteral("XDG_DATA_HOME"), QString::fromUtf8(xdgDataHome));
        environment.insert(QStringLiteral("HOME"), home_);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(UNITSEL_WINDOW_PROBE));
        const QString report = Temp(QStringLiteral("probe.txt"));
        QFile::remove(report);
        environment.insert(QStringLiteral("UNITSEL_PROBE_REPORT"), report);

        Start start;
        start.run = InstalledTree::Execute(InstalledTree::Path("usr/bin/unitselection"), arguments,
                                           environment);
        for (const QString& line : QString::fromUtf8(InstalledTree::Read(report)).split(u'\n')) {
            const qsizetype equals = line.indexOf(u'=');
            if (equals > 0)
                start.seen.insert(line.left(equals), line.mid(equals + 1));
        }
        return start;
    }

    // Each file is a table that the installed tabletool reads; gives the dumps.
    static QString DumpTables(const QString& folder) {
        QString dumps;
        for (const QString& table : kTables) {
            const InstalledTree::Run dump =
                InstalledTree::Execute(InstalledTree::Path("usr/bin/tabletool"),
                                       {QStringLiteral("dump"), QDir(folder).filePath(table)},
                                       QProcessEnvironment::systemEnvironment());
            EXPECT_EQ(dump.exitCode, 0) << table.toStdString() << ": " << dump.output.toStdString();
            dumps += dump.output;
        }
        return dumps;
    }

    QTemporaryDir temp_;
    QString home_;
};

void ExpectMainWindowIn(const InstalledTree::Run& run, const QMap<QString, QString>& seen,
                        const QString& folder) {
    ASSERT_TRUE(run.finished) << "the program did not end after its main window was closed";
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_EQ(seen.value("shown"), "Form1")
        << "box: " << seen.value("box").toStdString() << " " << seen.value("text").toStdString();
    EXPECT_EQ(seen.value("title"), kMainTitle);
    // The menu entry's name and icon, as docks match and show the window.
    EXPECT_EQ(seen.value("desktop"), "unitselection");
    EXPECT_EQ(seen.value("icon"), "drawn");
    EXPECT_EQ(seen.value("cwd"), folder);
}

struct FolderCase {
    const char* name;
    const char* xdgDataHome; // "@" stands for the test's temporary folder; nullptr: unset
    bool inXdgDataHome;      // otherwise in ~/.local/share
};

void PrintTo(const FolderCase& c, std::ostream* os) {
    *os << c.name;
}

class LauncherFolder : public Launcher, public ::testing::WithParamInterface<FolderCase> {};

TEST_P(LauncherFolder, FirstStartMakesTheFolderWithFourEmptyTablesAndRunsTheProgramThere) {
    const FolderCase& c = GetParam();
    QByteArray xdg = c.xdgDataHome == nullptr ? QByteArray() : QByteArray(c.xdgDataHome);
    xdg.replace('@', temp_.path().toUtf8());
    const QString folder = c.inXdgDataHome
                               ? QString::fromUtf8(xdg) + QStringLiteral("/unitselection")
                               : DefaultFolder();

    const Start start = StartFromMenu(c.xdgDataHome == nullptr ? nullptr : xdg.constData());

    ExpectMainWindowIn(start.run, start.seen, folder);
    for (const QString& table : kTables)
        EXPECT_TRUE(QFileInfo(QDir(folder).filePath(table)).isFile()) << table.toStdString();
    EXPECT_EQ(DumpTables(folder), QString()) << "the new tables hold rows";
}

INSTANTIATE_TEST_SUITE_P(Launcher, LauncherFolder,
                         ::testing::Values(FolderCase{"XdgDataHomeSet", "@/xdg data", true},
                                           FolderCase{"XdgDataHomeNotYetMade", "@/new/xdg", true},
                                           FolderCase{"XdgDataHomeUnset", nullptr, false},
                                           FolderCase{"XdgDataHomeEmpty", "", false},
                                           FolderCase{"XdgDataHomeRelativeIsIgnored",
                                                      "relative/data", false}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(Launcher, LaterStartsKeepTheTablesAndTheirRows) {
    Start first = StartFromMenu();
    ExpectMainWindowIn(first.run, first.seen, DefaultFolder());

    // A student registered in between, as the program would append one.
    // sqlite3_open gives a handle even when it fails, and the handle must be closed either way.
    sqlite3* db = nullptr;
    const int opened =
        sqlite3_open(QDir(DefaultFolder()).filePath("stdata.db").toUtf8().constData(), &db);
    const int inserted =
        opened != SQLITE_OK
            ? opened
            : sqlite3_exec(db, "INSERT INTO stdata VALUES (8101, 'علي', 'رضايي', 1381, 1234)",
                           nullptr, nullptr, nullptr);
    sqlite3_close(db);
    ASSERT_EQ(opened, SQLITE_OK);
    ASSERT_EQ(inserted, SQLITE_OK);

    Start second = StartFromMenu();
    ExpectMainWindowIn(second.run, second.seen, DefaultFolder());
    EXPECT_TRUE(DumpTables(DefaultFolder()).contains(QStringLiteral("رضايي")));
}

TEST_F(Launcher, AnIncompleteSetOfTablesIsLeftAsItIsForTheProgramToReport) {
    Start first = StartFromMenu();
    ExpectMainWindowIn(first.run, first.seen, DefaultFolder());
    const QString selection = QDir(DefaultFolder()).filePath("vahed.db");
    ASSERT_TRUE(QFile::remove(selection));

    Start second = StartFromMenu();

    ASSERT_TRUE(second.run.finished);
    EXPECT_EQ(second.run.exitCode, 1) << second.run.output.toStdString();
    EXPECT_EQ(second.seen.value("box"), "Application Error");
    EXPECT_TRUE(second.seen.value("text").contains(selection))
        << second.seen.value("text").toStdString();
    EXPECT_FALSE(QFileInfo::exists(selection)) << "the launcher made one table of a set";
}

TEST_F(Launcher, AFolderThatCannotBeMadeStopsTheLauncherBeforeTheProgram) {
    // A file stands where the data home should be.
    QFile blocker(Temp("blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    const QByteArray xdg = Temp("blocked").toUtf8();
    Start start = StartFromMenu(xdg.constData());

    ASSERT_TRUE(start.run.finished);
    EXPECT_NE(start.run.exitCode, 0);
    EXPECT_FALSE(start.run.output.isEmpty()) << "the launcher failed without a word";
    EXPECT_TRUE(start.seen.isEmpty()) << "the program was started";
}

// A server named by the setting or on the command line: the launcher makes no table file, and the
// program goes to the server, whose refusal ends the start-up in the fatal box.
TEST_F(Launcher, ADatabaseServerNamedByTheSettingOrTheCommandLineTakesThePlaceOfTheTableFiles) {
    const struct {
        const char* name;
        QByteArray setting;
        QStringList arguments;
        const char16_t* says;
    } cases[] = {
        {"setting",
         "# office server\n[other]\nurl=no\n[database]\n  url = "
         "\"postgresql:///office?host=/nonexistent/socket\"\n",
         {},
         u"The database server cannot be reached."},
        {"command line",
         "",
         {QStringLiteral("--database"), QStringLiteral("postgresql://clerk:secret@db/office")},
         u"~/.pgpass"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteSetting(c.setting);
        Start start = StartFromMenu(nullptr, c.arguments);
        ASSERT_TRUE(start.run.finished);
        EXPECT_EQ(start.run.exitCode, 1) << start.run.output.toStdString();
        EXPECT_EQ(start.seen.value("box"), "Application Error");
        EXPECT_TRUE(start.seen.value("text").contains(QString::fromUtf16(c.says)))
            << start.seen.value("text").toStdString();
        EXPECT_EQ(start.seen.value("shown"), QString()) << "a window was shown";
        for (const QString& table : kTables)
            EXPECT_FALSE(QFileInfo::exists(QDir(DefaultFolder()).filePath(table)))
                << table.toStdString();
    }
}

} // namespace
