/*
 * Looks for the project file relative to the program first and otherwise falls back to the build's
 * folder, whose path is returned without checking that the file exists there.
 */
#include "reports/ReportFolder.h"

#include "reports/ReportConfig.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace reports {

QString ReportFolder::DefaultProject() {
    return DefaultProjectFor(QCoreApplication::applicationDirPath());
}

QString ReportFolder::DefaultProjectFor(const QString& programFolder) {
    const QString name = QStringLiteral("rav1.rav");
    if (!programFolder.isEmpty()) {
        // cleanPath folds any ".." in the joined path textually.
        QString installed = QDir::cleanPath(
            QDir(programFolder).filePath(QString::fromUtf8(kInstalledReportDir) + u'/' + name));
        if (QFileInfo(installed).isFile())
            return installed;
    }
    return QDir(QString::fromUtf8(kReportDir)).absoluteFilePath(name);
}

} // namespace reports
