// The command lines of the program and of its launcher, run as processes the way a user or the
// desktop runs them.
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <string>

namespace {

// What one finished run left behind. A crashed process has exit code -1, so it can never match the
// 0, 1 or 2 that the tests expect.
struct Outcome {
    int exitCode = -1;
    QString out;
    QString err;
};

// No display at all: --help and --version must not need one.
QProcessEnvironment WithoutDisplay(const QString& home) {
    // Starts from the environment of the test run, so that whatever else the programs need to
    // start stays in place. The display variables go because any of them could let Qt find a
    // screen, and the two XDG folders because they would take precedence over the paths below
    // HOME.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name :
         {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_DATA_HOME", "XDG_CONFIG_HOME"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("HOME"), home);
    // Qt warns on standard error without one, which would hide a second line of ours.
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home);
    return environment;
}

// Runs the program to its end and collects both streams separately. A process that does not finish
// within 60 seconds is a recorded failure with its arguments, not an abort: the outcome is still
// returned, and the QProcess destructor kills a child that is still running.
Outcome RunProcess(const QString& program, const QStringList& arguments,
                   const QProcessEnvironment& environment) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(60000)) << arguments.join(u' ').toStdString();
    Outcome outcome;
    // exitCode() means something only after a normal exit, so a crash is mapped to -1 here.
    outcome.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    outcome.out = QString::fromUtf8(process.readAllStandardOutput());
    outcome.err = QString::fromUtf8(process.readAllStandardError());
    return outcome;
}

// Every test gets a fresh fixture with its own folder, which serves as home, runtime folder and
// place of installation. Runs within one test share it, so a data folder made by any of them is
// still there to be found at the end.
class CommandLine : public ::testing::Test {
protected:
    CommandLine() {
        // Qt accepts a runtime folder only when it is open to its owner alone. Looser permissions
        // would bring a warning on standard error, where the tests expect nothing or exactly one
        // line.
        QFile::setPermissions(folder.Path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The launcher as installed: beside tabletool, the program in its own folder.
        const QDir bin(folder.File(QStringLiteral("bin")));
        // The build supplies where the program's folder lies as seen from the launcher's, and
        // mkpath makes the missing parents too.
        const QDir programs(bin.filePath(QStringLiteral(UNITSEL_PROGRAM_FROM_LAUNCHER)));
        QDir().mkpath(programs.path());
        // Copied rather than linked, so that the launcher's real path lies in this bin folder; a
        // link would resolve to the place where it was built. QFile::copy takes the permissions
        // along, so the copy can be executed. The checks are EXPECT because a constructor cannot
        // use gtest's fatal assertions.
        EXPECT_TRUE(QFile::copy(QStringLiteral(UNITSEL_LAUNCHER),
                                bin.filePath(QStringLiteral("unitselection"))));
        EXPECT_TRUE(QFile::link(QStringLiteral(UNITSEL_PROJECT1),
                                programs.filePath(QStringLiteral("Project1"))));
        EXPECT_TRUE(QFile::link(QStringLiteral(UNITSEL_TABLETOOL),
                                bin.filePath(QStringLiteral("tabletool"))));
        launcher = bin.filePath(QStringLiteral("unitselection"));
    }

    // Starts the built program directly, past the launcher. With offscreen set, Qt has a platform
    // that needs no display, so a missing display cannot be what ends the run.
    Outcome Program(const QStringList& arguments, bool offscreen = false) const {
        QProcessEnvironment environment = WithoutDisplay(folder.Path());
        if (offscreen)
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return RunProcess(QStringLiteral(UNITSEL_PROJECT1), arguments, environment);
    }
    // Always offscreen; a test of the launcher without a display has to call RunProcess itself.
    Outcome Launcher(const QStringList& arguments) const {
        QProcessEnvironment environment = WithoutDisplay(folder.Path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return RunProcess(launcher, arguments, environment);
    }
    // This path holds because WithoutDisplay points HOME at the folder and removes XDG_DATA_HOME.
    bool DataFolderMade() const {
        return QFileInfo::exists(folder.File(QStringLiteral(".local/share/unitselection")));
    }

    testsupport::TempFolder folder;
    QString launcher;
};

// Anchored at both ends: 1.2.3 matches, 1.2 and 1.2.3-beta do not.
const QRegularExpression kVersion(QStringLiteral("^\\d+\\.\\d+\\.\\d+$"));

TEST_F(CommandLine, HelpAndVersionPrintToStandardOutputAndEndWithoutADisplay) {
    for (const QString& help : {QStringLiteral("--help"), QStringLiteral("-h")}) {
        // Run without the offscreen platform, so a program that set up its windows before reading
        // its options would fail here.
        const Outcome program = Program({help});
        EXPECT_EQ(program.exitCode, 0) << program.err.toStdString();
        EXPECT_TRUE(program.out.startsWith(u"Usage: Project1 [options]\n"))
            << program.out.toStdString();
        EXPECT_TRUE(program.out.contains(u"--version")) << program.out.toStdString();
        EXPECT_EQ(program.err, QString());

        const Outcome launched = Launcher({help});
        EXPECT_EQ(launched.exitCode, 0) << launched.err.toStdString();
        EXPECT_TRUE(launched.out.startsWith(u"Usage: unitselection [options]\n"))
            << launched.out.toStdString();
        EXPECT_TRUE(launched.out.contains(u".local/share/unitselection"));
        EXPECT_EQ(launched.err, QString());
    }

    const Outcome program = Program({QStringLiteral("--version")});
    EXPECT_EQ(program.exitCode, 0) << program.err.toStdString();
    ASSERT_TRUE(program.out.startsWith(u"Project1 ")) << program.out.toStdString();
    // "Project1 " is nine characters and the last one is the line's end, so "Project1 1.2.3\n"
    // leaves "1.2.3". The assertion before it stops the test when the prefix is not there to be
    // cut.
    const QString version = program.out.mid(9).chopped(1);
    EXPECT_TRUE(kVersion.match(version).hasMatch()) << program.out.toStdString();
    EXPECT_EQ(Program({QStringLiteral("-v")}).out, program.out);
    // Qt's own options go through to Qt; a word of them is not read as bundled letters.
    EXPECT_EQ(Program({QStringLiteral("-reverse"), QStringLiteral("--version")}).out, program.out);

    // The launcher must give the very number the program gave, under its own name.
    for (const QString& option : {QStringLiteral("--version"), QStringLiteral("-v")}) {
        const Outcome launched = Launcher({option});
        EXPECT_EQ(launched.exitCode, 0) << launched.err.toStdString();
        EXPECT_EQ(launched.out, QStringLiteral("unitselection %1\n").arg(version));
    }
    EXPECT_FALSE(DataFolderMade()) << "the launcher made the data folder for --help or --version";
}

// Without a display the program says so in its own words, under the name of the command the
// user ran: the program's, or the launcher's when the launcher started it.
struct NoDisplay {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits or underscores.
    const char* name;
    bool launched;
    const char* variable; // the display named, if any
    const char* value;
    // The start of the last line on standard error, command name included.
    const char16_t* says;
};

class WithoutADisplay : public CommandLine, public testing::WithParamInterface<NoDisplay> {};

TEST_P(WithoutADisplay, TheProgramSaysSoUnderTheCommandsNameWithExitCodeOne) {
    const NoDisplay& c = GetParam();
    QProcessEnvironment environment = WithoutDisplay(folder.Path());
    if (c.variable != nullptr)
        environment.insert(QString::fromLatin1(c.variable), QString::fromLatin1(c.value));
    // Goes past Program and Launcher, since the launcher's helper would set the offscreen platform
    // and the missing display would never show.
    const Outcome run =
        RunProcess(c.launched ? launcher : QStringLiteral(UNITSEL_PROJECT1), {}, environment);
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    // Trimming comes first: in "a\nb\n" the section after the last line break is empty, while the
    // trimmed text gives "b". Lines before the last one are allowed, as Qt may add its own.
    const QString last = run.err.trimmed().section(u'\n', -1);
    EXPECT_TRUE(last.startsWith(QString::fromUtf16(c.says))) << run.err.toStdString();
    // A word from Qt's own message about a platform plugin that could not be started, which the
    // user is not to see.
    EXPECT_FALSE(run.err.contains(u"Reinstalling")) << run.err.toStdString();
}

// The rows differ in who is started and which variable is set. A named display that does not
// answer must be quoted with its variable, as in DISPLAY=:9999, while with none named the text
// says only that there is no display.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, WithoutADisplay,
    testing::Values(
        NoDisplay{"ProgramNothingNamed", false, nullptr, nullptr,
                  u"Project1: There is no display to show the windows on."},
        NoDisplay{"ProgramX11DisplayAway", false, "DISPLAY", ":9999",
                  u"Project1: The windows cannot be shown on the display named (DISPLAY=:9999)."},
        NoDisplay{"ProgramWaylandDisplayAway", false, "WAYLAND_DISPLAY", "unitsel-no-such-wayland",
                  u"Project1: The windows cannot be shown on the display named "
                  u"(WAYLAND_DISPLAY=unitsel-no-such-wayland)."},
        NoDisplay{"LauncherNothingNamed", true, nullptr, nullptr,
                  u"unitselection: There is no display to show the windows on."},
        NoDisplay{"LauncherX11DisplayAway", true, "DISPLAY", ":9999",
                  u"unitselection: The windows cannot be shown on the display named "
                  u"(DISPLAY=:9999)."}),
    [](const testing::TestParamInfo<NoDisplay>& row) { return std::string(row.param.name); });

TEST_F(CommandLine, AMisuseIsOneLineOnStandardErrorWithExitCodeTwoAndStartsNothing) {
    // The texts leave out the command's name, because both commands must give the same complaint
    // behind their own prefix. Options are quoted without their dashes, so --frobnicate appears as
    // 'frobnicate'.
    const struct {
        QStringList arguments;
        const char16_t* says;
    } cases[] = {
        {{QStringLiteral("--frobnicate")}, u"Unknown option 'frobnicate'."},
        {{QStringLiteral("-x")}, u"Unknown option 'x'."},
        {{QStringLiteral("stdata.db")}, u"Unexpected argument 'stdata.db'."},
    };
    for (const auto& c : cases) {
        const std::string shown = c.arguments.join(u' ').toStdString();
        // Offscreen, so that the exit code 2 of a misuse is not hidden by the code 1 of a missing
        // display.
        const Outcome program = Program(c.arguments, true);
        EXPECT_EQ(program.exitCode, 2) << shown;
        EXPECT_EQ(program.out, QString()) << shown;
        // One line break means one line, so a usage text or a Qt warning after the complaint would
        // fail here.
        EXPECT_EQ(program.err.count(u'\n'), 1) << program.err.toStdString();
        EXPECT_TRUE(
            program.err.startsWith(QStringLiteral("Project1: ") + QString::fromUtf16(c.says)))
            << program.err.toStdString();

        const Outcome launched = Launcher(c.arguments);
        EXPECT_EQ(launched.exitCode, 2) << shown;
        EXPECT_EQ(launched.out, QString()) << shown;
        EXPECT_EQ(launched.err.count(u'\n'), 1) << launched.err.toStdString();
        EXPECT_TRUE(
            launched.err.startsWith(QStringLiteral("unitselection: ") + QString::fromUtf16(c.says)))
            << launched.err.toStdString();
    }
    // Asked once after all the cases, as the folder would remain from whichever launcher run made
    // it.
    EXPECT_FALSE(DataFolderMade()) << "a misused launcher made the data folder";
}

} // namespace
