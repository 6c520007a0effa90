#include "LockHolder.h"

#include <gtest/gtest.h>

namespace reliability {

LockHolder::LockHolder(const QString& file, const char* begin) {
    process_.start(QStringLiteral("sqlite3"), {file});
    EXPECT_TRUE(process_.waitForStarted());
    // It waits, as any program would, for a read of the engine's that may still be going on, for
    // as long as a loaded machine may take. A transaction that could not begin ends the shell
    // (.bail), so "held" is said only with the lock taken: without it, the DELETE would run on its
    // own and the test would go on against a file that nobody holds.
    process_.write(".bail on\n.timeout 60000\n" + QByteArray(begin) + ";\nDELETE FROM " +
                   file.section(u'.', 0, 0).toUtf8() + ";\nSELECT 'held';\n");
    QByteArray said;
    while (!said.contains("held") && process_.waitForReadyRead(65000))
        said += process_.readAllStandardOutput();
    EXPECT_TRUE(said.contains("held"))
        << "the lock was not taken: " << process_.readAllStandardError().toStdString();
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
