#pragma once

#include <QByteArray>
#include <QString>

namespace testsupport {

// The bytes of a regular file; nothing for anything else, which is never opened (a FIFO would
// block), nor for a file that cannot be read. Both go through SQLite's file layer
// (SqliteLayerFile), which leaves every lock that this process's connections hold on the file.
QByteArray Contents(const QString& file);
// The file's bytes replaced by these; the test fails where they cannot all be written.
void WriteContents(const QString& file, const QByteArray& bytes);

} // namespace testsupport
