// The package as Debian's own tools judge it: lintian, hardening-check, the AppStream validator
// and man. Each is the oracle for its part; these tests only say what counts as passing.
#include "install/InstalledTree.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

InstalledTree::Run Tool(const QString& program, const QStringList& arguments) {
    const QString found = QStandardPaths::findExecutable(program);
    EXPECT_FALSE(found.isEmpty()) << program.toStdString() << " is not installed (scripts/setup)";
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    return InstalledTree::Execute(found, arguments, environment, 300000);
}

// What dpkg-buildflags gives this release's packages (hardening=+all) for VARIABLE, one flag an
// entry: the policy that the package is held to.
QStringList DebianBuildFlags(const QString& variable) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DEB_BUILD_MAINT_OPTIONS"), QStringLiteral("hardening=+all"));
    const InstalledTree::Run run = InstalledTree::Execute(
        QStringLiteral("dpkg-buildflags"), {QStringLiteral("--get"), variable}, environment);
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    return run.output.simplified().split(u' ', Qt::SkipEmptyParts);
}

// Lines that tell an error or a warning, in lintian's and appstreamcli's "X: " form.
QStringList Complaints(const QString& output, const QString& kinds) {
    QStringList found;
    const QRegularExpression complaint(QStringLiteral("^[%1]: ").arg(kinds));
    for (const QString& line : output.split(u'\n'))
        if (complaint.match(line).hasMatch())
            found << line;
    return found;
}

TEST(DebianChecks, LintianFindsNoErrorAndNoWarning) {
    const QString package = InstalledTree::PackageFile();
    ASSERT_FALSE(package.isEmpty());
    const InstalledTree::Run lintian =
        Tool(QStringLiteral("lintian"),
             {QStringLiteral("--fail-on"), QStringLiteral("error,warning"), package});
    ASSERT_TRUE(lintian.finished);
    EXPECT_EQ(lintian.exitCode, 0) << lintian.output.toStdString();
    EXPECT_EQ(Complaints(lintian.output, QStringLiteral("EW")), QStringList())
        << lintian.output.toStdString();
}

TEST(DebianChecks, TheProgramsAreBuiltWithDebiansHardening) {
    // PIE, the stack protector, read-only relocations and immediate binding, read off the
    // binaries. Not control-flow (branch) protection: the linker marks a program only where every
    // object has the mark, and glibc's start files have none on Debian 12 or 13 (Debian's own
    // sqlite3 is unmarked too); Debian 13's -fcf-protection is checked in the compile commands.
    const QStringList flags =
        DebianBuildFlags(QStringLiteral("CXXFLAGS")) + DebianBuildFlags(QStringLiteral("CPPFLAGS"));
    QStringList options = {QStringLiteral("--nofortify"), QStringLiteral("--nocfprotection")};
    if (Tool(QStringLiteral("hardening-check"), {QStringLiteral("--help")})
            .output.contains(QStringLiteral("--nobranchprotection")))
        options << QStringLiteral("--nobranchprotection"); // Debian 13's has the check
    const InstalledTree::Run check =
        Tool(QStringLiteral("hardening-check"),
             options << InstalledTree::Path("usr/libexec/unitselection/Project1")
                     << InstalledTree::Path("usr/bin/tabletool"));
    EXPECT_EQ(check.exitCode, 0) << check.output.toStdString();
    EXPECT_EQ(check.output.count(QStringLiteral("Position Independent Executable: yes")), 2)
        << check.output.toStdString();

    // _FORTIFY_SOURCE leaves a mark in a binary only where a call's buffer size is known when
    // it is compiled, which ours never is (hardening-check finds read, memset and memmove
    // unchecked). So the compile commands of the tree the package was made from are read instead:
    // every one of them optimised, with each of this release's hardening flags.
    QStringList wanted;
    for (const QString& flag : flags)
        if (flag.startsWith(QStringLiteral("-D_FORTIFY_SOURCE=")) ||
            flag.startsWith(QStringLiteral("-fstack-")) ||
            flag.startsWith(QStringLiteral("-fcf-protection")))
            wanted << flag;
    EXPECT_TRUE(wanted.contains(QStringLiteral("-fstack-protector-strong")))
        << flags.join(u' ').toStdString();
    QFile commands(QStringLiteral(UNITSEL_PACKAGE_BUILD "/compile_commands.json"));
    ASSERT_TRUE(commands.open(QIODevice::ReadOnly)) << commands.fileName().toStdString();
    const QJsonArray all = QJsonDocument::fromJson(commands.readAll()).array();
    ASSERT_FALSE(all.isEmpty());
    for (const QJsonValue& entry : all) {
        const QString command = entry.toObject().value(QStringLiteral("command")).toString();
        const std::string file =
            entry.toObject().value(QStringLiteral("file")).toString().toStdString();
        EXPECT_TRUE(command.contains(QRegularExpression(QStringLiteral(" -O[23s] ")))) << file;
        for (const QString& flag : wanted)
            EXPECT_TRUE(command.contains(u' ' + flag + u' '))
                << file << " lacks " << flag.toStdString();
    }
}

TEST(DebianChecks, TheAppStreamMetadataAndTheMenuEntryItLaunchesAreValid) {
    // validate-tree reads the metainfo with the desktop entry it names; offline, since the
    // screenshots' web addresses cannot be fetched here.
    const InstalledTree::Run check =
        Tool(QStringLiteral("appstreamcli"),
             {QStringLiteral("validate-tree"), QStringLiteral("--pedantic"),
              QStringLiteral("--no-net"), InstalledTree::Root()});
    EXPECT_EQ(check.exitCode, 0) << check.output.toStdString();
    EXPECT_EQ(Complaints(check.output, QStringLiteral("EWIP")), QStringList())
        << check.output.toStdString();

    const QString metainfo = QString::fromUtf8(InstalledTree::Read(
        InstalledTree::Path("usr/share/metainfo/org.example.unitselection.metainfo.xml")));
    EXPECT_TRUE(metainfo.contains(u"<id>org.example.unitselection</id>"));
    EXPECT_TRUE(
        metainfo.contains(u"<launchable type=\"desktop-id\">unitselection.desktop</launchable>"));
    EXPECT_TRUE(metainfo.contains(u"<name xml:lang=\"fa\">انتخاب واحد</name>"));
    EXPECT_TRUE(metainfo.contains(u"<project_license>MIT</project_license>"));
    EXPECT_TRUE(metainfo.contains(
        u"<url type=\"bugtracker\">https://unitselection.example.org/bugs/</url>"));
    EXPECT_EQ(metainfo.count(u"<screenshot"), 5 + 1) << "one a window, and the list";
}

TEST(DebianChecks, EveryCommandHasAManualPageThatManShowsWithoutWarnings) {
    for (const char* command : {"unitselection", "tabletool", "Project1"}) {
        const QString page = InstalledTree::Path(
            QStringLiteral("usr/share/man/man1/%1.1.gz").arg(QLatin1String(command)));
        const InstalledTree::Run man =
            Tool(QStringLiteral("man"), {QStringLiteral("--warnings"), QStringLiteral("-l"), page});
        EXPECT_EQ(man.exitCode, 0) << command << ": " << man.output.toStdString();
        EXPECT_FALSE(man.output.contains(QStringLiteral("warning"))) << man.output.toStdString();
        // What whatis and apropos read.
        EXPECT_TRUE(man.output.contains(
            QRegularExpression(QStringLiteral("NAME\\s+%1\\s+-\\s").arg(QLatin1String(command)))))
            << man.output.toStdString();
    }
}

TEST(DebianChecks, TheCopyrightFileIsMachineReadableAndCarriesTheLicence) {
    const QString copyright = QString::fromUtf8(
        InstalledTree::Read(InstalledTree::Path("usr/share/doc/unitselection/copyright")));
    EXPECT_TRUE(copyright.startsWith(
        u"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"));
    for (const char16_t* files :
         {u"Files: *\n", u"Files: share/icons/unitselection.svg share/icons/png/*\n",
          u"Files: share/rav1.rav\n"})
        EXPECT_TRUE(copyright.contains(QString::fromUtf16(files)))
            << QString::fromUtf16(files).toStdString();

    // The licence text, as the repository's LICENSE has it, in the file's folded form.
    QFile licence(QStringLiteral(UNITSEL_SOURCE_DIR "/LICENSE"));
    ASSERT_TRUE(licence.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(licence.readAll());
    const QString permission = text.mid(text.indexOf(u"Permission is hereby granted")).trimmed();
    QString folded;
    for (const QString& line : permission.split(u'\n'))
        folded += line.isEmpty() ? QStringLiteral(" .\n") : QStringLiteral(" ") + line + u'\n';
    EXPECT_TRUE(copyright.contains(QStringLiteral("License: Expat\n") + folded))
        << "the copyright file's licence differs from LICENSE";
}

TEST(DebianChecks, TheChangelogAndTheUnpackedProgramsTellThePackagesVersion) {
    const QString package = InstalledTree::PackageFile();
    ASSERT_FALSE(package.isEmpty());
    const InstalledTree::Run field = Tool(
        QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), package, QStringLiteral("Version")});
    const QString version = field.output.trimmed();
    const QString upstream = version.section(u'-', 0, 0);
    ASSERT_FALSE(upstream.isEmpty()) << field.output.toStdString();

    // The changelog's latest entry is this version, as dpkg's own parser reads it.
    QTemporaryDir temp;
    const QString changelog = temp.filePath(QStringLiteral("changelog"));
    QFile unpacked(changelog);
    ASSERT_TRUE(unpacked.open(QIODevice::WriteOnly));
    unpacked.write(Tool(QStringLiteral("gzip"),
                        {QStringLiteral("-dc"), InstalledTree::Path("usr/share/doc/unitselection/"
                                                                    "changelog.Debian.gz")})
                       .output.toUtf8());
    unpacked.close();
    const InstalledTree::Run parsed =
        Tool(QStringLiteral("dpkg-parsechangelog"),
             {QStringLiteral("-l"), changelog, QStringLiteral("-S"), QStringLiteral("Version")});
    EXPECT_EQ(parsed.exitCode, 0) << parsed.output.toStdString();
    EXPECT_EQ(parsed.output.trimmed(), version);

    QProcessEnvironment noDisplay = QProcessEnvironment::systemEnvironment();
    noDisplay.remove(QStringLiteral("DISPLAY"));
    noDisplay.remove(QStringLiteral("QT_QPA_PLATFORM"));
    const struct {
        const char* path;
        const char* name;
    } programs[] = {{"usr/bin/unitselection", "unitselection"},
                    {"usr/bin/tabletool", "tabletool"},
                    {"usr/libexec/unitselection/Project1", "Project1"}};
    for (const auto& p : programs) {
        const InstalledTree::Run run = InstalledTree::Execute(
            InstalledTree::Path(p.path), {QStringLiteral("--version")}, noDisplay);
        EXPECT_EQ(run.exitCode, 0) << p.path << ": " << run.output.toStdString();
        EXPECT_EQ(run.output, QStringLiteral("%1 %2\n").arg(QLatin1String(p.name), upstream));
    }
}

} // namespace
