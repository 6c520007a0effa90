#include "LockHolder.h"

#include <gtest/gtest.h>

namespace reliability {

LockHolder::LockHolder(const QString& file, const char* begin) {
    process_.start(QStringLiteral("sqlite3"), {file});
    EXPECT_TRUE(process_.waitForStarted());
    // It waits, as any program would, for a read of the engine's that may still be going on.
    process_.write(".timeout 5000\n" + QByteArray(begin) + ";\nDELETE FROM " +
                   file.section(u'.', 0, 0).toUtf8() + ";\nSELECT 'held';\n");
    EXPECT_TRUE(process_.waitForReadyRead(5000));
}

LockHolder::~LockHolder() {
    Release();
}

void LockHolder::Release() {
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.write("ROLLBACK;\n.quit\n");
    process_.closeWriteChannel();
    EXPECT_TRUE(process_.waitForFinished(5000));
}

} // namespace reliability
