/*
 * Runs the driver as a child process and talks to it through its pipes: output gathers in said_,
 * which WaitReady cuts after the ready line and FinishWithin splits into lines, so WaitReady comes
 * before Go.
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
        if (!process_.waitForReadyRead(30000))
            return false;
        said_ += process_.readAllStandardOutput();
    }
    // Cuts through the six characters of "ready\n"; later output from the same read stays for
    // FinishWithin.
    said_ = said_.mid(said_.indexOf("ready\n") + 6);
    return true;
}

void Desk::Go() {
    process_.write("go\n");
    process_.waitForBytesWritten(5000);
}

QStringList Desk::Finish(std::chrono::milliseconds bound) {
    QStringList lines;
    EXPECT_TRUE(FinishWithin(bound, lines));
    return lines;
}

bool Desk::FinishWithin(std::chrono::milliseconds bound, QStringList& said) {
    const bool ended = process_.waitForFinished(static_cast<int>(bound.count()));
    if (!ended)
        Kill();
    // Read after the kill too, so a desk stopped at the bound still yields what it printed.
    said_ += process_.readAllStandardOutput();
    said = QString::fromUtf8(said_).split(u'\n', Qt::SkipEmptyParts);
    // Without output the index is -1 and value() gives an empty string: not done.
    const bool done = said.value(said.size() - 1) == u"done";
    said.removeAll(QStringLiteral("done"));
    return ended && done;
}

void Desk::Kill() {
    process_.kill();
    process_.waitForFinished(5000);
}

} // namespace deskstest
