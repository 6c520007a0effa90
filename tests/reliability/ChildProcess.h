#pragma once

#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>
#include <sys/types.h>

// A program started with its standard output on a pipe, read line by line, that the test may kill
// at any moment. Plain POSIX, so that nothing stands between the kill and the child.
class ChildProcess {
public:
    ChildProcess(const QString& program, const QStringList& arguments);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The next whole line, without its end; nothing when the deadline passes or the output ends.
    std::optional<QString> ReadLine(std::chrono::steady_clock::time_point deadline);
    // SIGKILL, then waits for the child; returns every line that it had written before it died.
    QStringList Kill();
    // Waits for the child to end by itself; the remaining lines, and its exit code (-1 if killed).
    QStringList Wait(int* exitCode);

private:
    bool Fill(int timeoutMs);
    QStringList Rest();

    pid_t pid_ = -1;
    int out_ = -1;
    QByteArray buffer_;
    bool eof_ = false;
};
