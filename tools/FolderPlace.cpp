/*
 * Refuses, with EToolError, a folder name that is a file, is missing or lacks search permission,
 * and builds absolute table paths inside a folder.
 */
#include "FolderPlace.h"

#include "core/Exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <unistd.h>

void FolderPlace::Require(const QString& path) {
    const QFileInfo info(path);
    const auto refuse = [](const QString& message) {
        return core::Exception(message, QStringLiteral("EToolError"));
    };
    // A file fails isDir() too, so this test comes first; otherwise it would be reported as a
    // missing folder.
    if (info.exists() && !info.isDir())
        throw refuse(QStringLiteral("%1 is a file, not a folder").arg(path));
    if (!info.isDir())
        throw refuse(QStringLiteral("the folder does not exist: %1").arg(path));
    if (::access(QFile::encodeName(path).constData(), X_OK) != 0)
        throw refuse(QStringLiteral("the folder %1 may not be searched").arg(path));
}

QString FolderPlace::TableFile(const QString& folder, const QString& fileName) {
    return QDir(QFileInfo(folder).absoluteFilePath()).filePath(fileName);
}
