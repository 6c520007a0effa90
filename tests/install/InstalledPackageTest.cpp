// What the Debian package holds and declares, looked at in the unpacked tree and in the package.
#include "install/InstalledTree.h"
#include "reports/ReportConfig.h"
#include "reports/ReportFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

// One character between U+0600 and U+06FF anywhere in the text is enough, so a name mixing scripts
// passes. That range is the Arabic block, so the check tells Persian from Latin script but not
// from Arabic. An empty text gives false, which makes a missing translation fail as well.
bool HasPersianLetters(const QString& text) {
    return text.contains(QRegularExpression(QStringLiteral("[\\x{0600}-\\x{06FF}]")));
}

TEST(InstalledPackage, HoldsTheProgramsTheLauncherTheMenuEntryTheIconAndTheReportProject) {
    const struct {
        const char* path;
        // Whether the file must carry the executable bit. It is compared for equality below, so a
        // data file that is executable fails just as a program that is not.
        bool program;
    } files[] = {
        {"usr/libexec/unitselection/Project1", true},
        {"usr/bin/tabletool", true},
        {"usr/bin/unitselection", true},
        {"usr/share/applications/unitselection.desktop", false},
        {"usr/share/icons/hicolor/scalable/apps/unitselection.svg", false},
        {"usr/share/unitselection/rav1.rav", false},
        {"usr/share/doc/unitselection/guide-fa.md", false},
        {"usr/share/doc/unitselection/copyright", false},
        {"usr/share/doc/unitselection/changelog.Debian.gz", false},
        {"usr/share/man/man1/unitselection.1.gz", false},
        {"usr/share/man/man1/Project1.1.gz", false},
        {"usr/share/man/man1/tabletool.1.gz", false},
        {"usr/share/metainfo/org.example.unitselection.metainfo.xml", false},
    };
    for (const auto& f : files) {
        const QFileInfo info(InstalledTree::Path(f.path));
        // A directory of that name or an empty file fails here, not only a missing one.
        EXPECT_TRUE(info.isFile() && info.size() > 0) << f.path;
        EXPECT_EQ(info.isExecutable(), f.program) << f.path;
    }
    EXPECT_TRUE(InstalledTree::Read(
                    InstalledTree::Path("usr/share/icons/hicolor/scalable/apps/unitselection.svg"))
                    .contains("<svg"));
    // The icon drawn at each usual size too, for a menu without an SVG loader.
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        // The single arg fills both places of %1, so 16 reads from hicolor/16x16. An image that
        // cannot be loaded is null and has size 0 by 0, so a missing or broken icon fails the size
        // check below.
        const QImage icon(InstalledTree::Path(
            QStringLiteral("usr/share/icons/hicolor/%1x%1/apps/unitselection.png").arg(size)));
        EXPECT_EQ(icon.size(), QSize(size, size)) << size;
        EXPECT_TRUE(icon.hasAlphaChannel()) << size;
    }
    // Everyone's PATH gets the launcher and the tool, not a program called "Project1".
    EXPECT_EQ(QDir(InstalledTree::Path("usr/bin")).entryList(QDir::Files | QDir::System),
              (QStringList{"tabletool", "unitselection"}));
}

// Reads the entry as plain key and value lines, then checks the keys a menu depends on. A key that
// is absent reads as an empty string and so fails its comparison.
TEST(InstalledPackage, MenuEntryStartsTheLauncherUnderAPersianNameWithOurIcon) {
    QMap<QString, QString> entry;
    const QString text = QString::fromUtf8(
        InstalledTree::Read(InstalledTree::Path("usr/share/applications/unitselection.desktop")));
    const QStringList lines = text.split(u'\n');
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.front(), "[Desktop Entry]");
    for (const QString& line : lines) {
        // Splits at the first equals sign, so a value may hold further ones: "Name[fa]=a=b" gives
        // the key "Name[fa]" and the value "a=b". Blank lines and group headings have none and are
        // skipped. Groups are not kept apart, so a key given twice keeps its last value.
        const qsizetype equals = line.indexOf(u'=');
        if (equals > 0)
            entry.insert(line.left(equals), line.mid(equals + 1));
    }
    EXPECT_EQ(entry.value("Type"), "Application");
    EXPECT_EQ(entry.value("Exec"), "unitselection");
    EXPECT_EQ(entry.value("Icon"), "unitselection");
    EXPECT_EQ(entry.value("Terminal"), "false");
    EXPECT_TRUE(HasPersianLetters(entry.value("Name[fa]")))
        << entry.value("Name[fa]").toStdString();
    EXPECT_TRUE(HasPersianLetters(entry.value("Comment[fa]")));
    EXPECT_FALSE(entry.value("Name").isEmpty());
    EXPECT_TRUE(QFileInfo(InstalledTree::Path("usr/bin/" + entry.value("Exec"))).isExecutable());
    // One main category, so that the entry shows once in the menus.
    EXPECT_EQ(entry.value("Categories"), "Office;");
    EXPECT_EQ(entry.value("X-GNOME-SingleWindow"), "true");

    // The desktop's own checker, where it is installed (desktop-file-utils).
    const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
    // Without the validator this part is skipped and the test can still pass on the checks above.
    if (!validator.isEmpty()) {
        const InstalledTree::Run check = InstalledTree::Execute(
            validator, {InstalledTree::Path("usr/share/applications/unitselection.desktop")},
            QProcessEnvironment::systemEnvironment());
        EXPECT_EQ(check.exitCode, 0) << check.output.toStdString();
        // The validator can print hints and still exit with 0, so the exit code alone would let
        // them through.
        EXPECT_EQ(check.output, QString()) << "not even a hint";
    }
}

TEST(InstalledPackage, TheReportProjectIsWhereTheInstalledProgramLooksForIt) {
    // The program looks for rav1.rav relative to its own folder, so the unpacked package finds
    // the one it carries, the source's own; a program elsewhere falls back to its build's copy.
    const QString found = reports::ReportFolder::DefaultProjectFor(
        InstalledTree::Path(QStringLiteral("usr/libexec/unitselection")));
    // Compared as strings, so the lookup must return the plain path, without any ".." left in it.
    EXPECT_EQ(found, InstalledTree::Path(QStringLiteral("usr/share/unitselection/rav1.rav")));
    const QByteArray packaged = InstalledTree::Read(found);
    // Rules out two unreadable files comparing as equal because both came back empty.
    EXPECT_FALSE(packaged.isEmpty());
    EXPECT_EQ(packaged, InstalledTree::Read(UNITSEL_SOURCE_DIR "/share/rav1.rav"));

    // The root of the unpacked tree stands for a program folder with no project at the expected
    // relative place.
    const QString fallback = reports::ReportFolder::DefaultProjectFor(InstalledTree::Root());
    EXPECT_EQ(fallback, QDir(QString::fromUtf8(reports::kReportDir)).filePath("rav1.rav"));
    EXPECT_EQ(InstalledTree::Read(fallback), packaged);
}

TEST(InstalledPackage, DeclaresWhatItNeedsFromDebian) {
    const QString package = InstalledTree::PackageFile();
    ASSERT_FALSE(package.isEmpty()) << "no single package in " << UNITSEL_PACKAGE_DIR;
    auto field = [&package](const char* name) {
        const InstalledTree::Run run = InstalledTree::Execute(
            "dpkg-deb", {"-f", package, name}, QProcessEnvironment::systemEnvironment());
        EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
        return run.output.trimmed();
    };
    // Package names only, versions and alternatives set aside.
    auto names = [](const QString& relation) {
        QStringList out;
        for (const QString& part : relation.split(QRegularExpression("[,|]"), Qt::SkipEmptyParts))
            out << part.section(u'(', 0, 0).trimmed();
        return out;
    };

    // The package that holds a file on this machine, by dpkg's own records: the names differ
    // between releases (libqt6core6t64 on Debian 13, the SVG icon engine in a package of its own).
    auto owner = [](const char* file) {
        const InstalledTree::Run run =
            InstalledTree::Execute("dpkg-query", {"-S", QStringLiteral("*/%1").arg(file)},
                                   QProcessEnvironment::systemEnvironment());
        EXPECT_EQ(run.exitCode, 0) << file << ": " << run.output.toStdString();
        return run.output.section(u':', 0, 0).trimmed();
    };

    EXPECT_EQ(field("Package"), "unitselection");
    EXPECT_FALSE(field("Maintainer").isEmpty());
    EXPECT_FALSE(field("Section").isEmpty());
    EXPECT_TRUE(field("Description").contains("registrar"));
    const QStringList depends = names(field("Depends"));
    QStringList needed = {"fonts-freefarsi", "fonts-dejavu-core", "fonts-liberation2"};
    for (const char* file :
         {"libQt6Core.so.6", "libQt6Gui.so.6", "libQt6Widgets.so.6", "libQt6PrintSupport.so.6",
          "libsqlite3.so.0", "iconengines/libqsvgicon.so"})
        needed << owner(file);
    for (const QString& name : needed)
        EXPECT_TRUE(depends.contains(name))
            << name.toStdString() << " missing from " << depends.join(", ").toStdString();
    const QStringList recommends = names(field("Recommends"));
    EXPECT_TRUE(recommends.contains("qt6-translations-l10n"));
    EXPECT_TRUE(recommends.contains("qt6-wayland")) << "a Wayland desktop needs it to start";
    EXPECT_EQ(names(field("Suggests")), (QStringList{"cups", "postgresql-client"}));
}

} // namespace
