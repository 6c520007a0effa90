/*
 * Reads and replaces whole files through SqliteLayerFile, opened anew for each call.
 */
#include "support/FileContents.h"

#include "support/SqliteLayerFile.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace testsupport {

QByteArray Contents(const QString& file) {
    QByteArray bytes;
    // A read that fails half-way may have filled part of bytes, so an empty array is returned
    // instead.
    if (!QFileInfo(file).isFile() || !SqliteLayerFile(file, SQLITE_OPEN_READONLY).Read(bytes))
        return {};
    return bytes;
}

void WriteContents(const QString& file, const QByteArray& bytes) {
    const SqliteLayerFile f(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    ASSERT_TRUE(f.Open()) << file.toStdString();
    ASSERT_TRUE(f.Write(bytes)) << file.toStdString();
}

} // namespace testsupport
