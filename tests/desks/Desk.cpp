/*
 * Drives one child process through its pipes: WaitReady, then Go, then Finish, with the unread
 * output carried between them in said_.
 */
#include "Desk.h"

#include <gtest/gtest.h>

namespace deskstest {

Desk::Desk(const QString& place, const QStringList& arguments) {
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QStringLiteral(UNITSEL_DESK_DRIVER), QStringList{place} + arguments);
    EXPECT_TRUE(process_.waitForStarted());
}

Desk::~Desk() {
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

bool Desk::WaitReady() {
    while (!said_.contains("ready\n")) {
        // The 30 s limit each wait for output, not the whole loop.
        if (!process_.waitForReadyRead(30000))
            return false;
        said_ += process_.readAllStandardOutput();
    }
    // Output that came in the same read is kept for Finish: "ready\nbox A\n" leaves "box A\n".
    said_ = said_.mid(said_.indexOf("ready\n") + 6);
    return true;
}

void Desk::Go() {
    process_.write("go\n");
    process_.waitForBytesWritten(5000);
}

QStringList Desk::Finish() {
    EXPECT_TRUE(process_.waitForFinished(60000));
    said_ += process_.readAllStandardOutput();
    QStringList lines = QString::fromUtf8(said_).split(u'\n', Qt::SkipEmptyParts);
    // With no lines, value(-1) gives an empty string, so a silent desk fails here without an
    // out-of-range access.
    EXPECT_EQ(lines.value(lines.size() - 1), QStringLiteral("done"));
    lines.removeAll(QStringLiteral("done"));
    return lines;
}

void Desk::Kill() {
    process_.kill();
    process_.waitForFinished(5000);
}

} // namespace deskstest
