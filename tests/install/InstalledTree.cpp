/*
 * Finds files of the unpacked package and runs its programs for the installation tests; both
 * folders are compiled in through macros. Nothing here raises an error: callers must check for an
 * empty result or an unfinished run.
 */
#include "install/InstalledTree.h"

#include <QDir>
#include <QFile>
#include <QProcess>

QString InstalledTree::Root() {
    return QStringLiteral(UNITSEL_UNPACKED);
}

QString InstalledTree::Path(const QString& installedPath) {
    return QDir(Root()).filePath(installedPath);
}

QString InstalledTree::PackageFile() {
    const QDir folder(QStringLiteral(UNITSEL_PACKAGE_DIR));
    const QStringList packages = folder.entryList({QStringLiteral("*.deb")}, QDir::Files);
    // With two matches it would be a guess which package is meant, so that gives an empty path
    // just as no match does.
    return packages.size() == 1 ? folder.filePath(packages.front()) : QString();
}

QByteArray InstalledTree::Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

InstalledTree::Run InstalledTree::Execute(const QString& program, const QStringList& arguments,
                                          const QProcessEnvironment& environment, int timeoutMs) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    Run run;
    run.finished = process.waitForFinished(timeoutMs);
    if (!run.finished) {
        process.kill();
        // Waits for the killed process to be gone, so that its exit status and last output can be
        // read.
        process.waitForFinished();
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.output = QString::fromUtf8(process.readAll());
    return run;
}
