/*
 * Starts a program with its standard output on a pipe and collects that output as lines. Fill is
 * the single place that reads the pipe: it appends bytes to a shared buffer and records the end of
 * output, while ReadLine and Rest cut lines from that buffer. Kill and Wait both finish by
 * draining the pipe and reaping the child, after which no process is left for the destructor to
 * end.
 */
#include "ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

ChildProcess::ChildProcess(const QString& program, const QStringList& arguments) {
    int fds[2];
    if (::pipe(fds) != 0)
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Runs in the child, in this order: the write end becomes standard output first, then both
    // original descriptors are closed.
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);

    std::vector<QByteArray> storage{program.toLocal8Bit()};
    for (const QString& a : arguments)
        storage.push_back(a.toLocal8Bit());
    // Filled only once storage is complete, as the pointers refer to its byte arrays and must stay
    // valid until the spawn; the list ends with a null pointer.
    std::vector<char*> argv;
    for (QByteArray& s : storage)
        argv.push_back(s.data());
    argv.push_back(nullptr);

    const int rc =
        posix_spawn(&pid_, storage[0].constData(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    // The parent's write end is closed by now; while it stayed open, the pipe would never report
    // its end, even after the child's death.
    out_ = fds[0];
    // A throwing constructor gets no destructor call, so the read end has to be closed here.
    if (rc != 0) {
        ::close(out_);
        throw std::runtime_error("cannot start " + program.toStdString());
    }
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0)
        ::close(out_);
}

// Makes one read at most. True means try again, either because bytes arrived or because a signal
// interrupted the call; false means timeout, end of output or an error. A negative timeout waits
// without limit.
bool ChildProcess::Fill(int timeoutMs) {
    if (eof_)
        return false;
    pollfd p{out_, POLLIN, 0};
    const int ready = ::poll(&p, 1, timeoutMs);
    if (ready < 0)
        return errno == EINTR;
    if (ready == 0)
        return false;
    char chunk[4096];
    const ssize_t n = ::read(out_, chunk, sizeof chunk);
    if (n <= 0) {
        if (n < 0 && errno == EINTR)
            return true;
        eof_ = true;
        return false;
    }
    buffer_.append(chunk, n);
    return true;
}

std::optional<QString> ChildProcess::ReadLine(std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        // The buffer is searched before the deadline and the end of output are checked, so a line
        // that has already arrived is still returned.
        if (const qsizetype end = buffer_.indexOf('\n'); end >= 0) {
            const QString line = QString::fromUtf8(buffer_.left(end));
            buffer_.remove(0, end + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || eof_)
            return std::nullopt;
        Fill(static_cast<int>(left.count()));
    }
}

// For "a\nb\nc" this returns "a" and "b" and drops "c".
QStringList ChildProcess::Rest() {
    while (Fill(-1)) {
    }
    // Only whole lines count: each line is one write of a few bytes, which a pipe never splits, so
    // a piece without its end could only be output that was never finished.
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype end; (end = buffer_.indexOf('\n', start)) >= 0; start = end + 1)
        lines << QString::fromUtf8(buffer_.mid(start, end - start));
    buffer_.clear();
    return lines;
}

QStringList ChildProcess::Kill() {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    // The reaped number may be reused by another process, so the destructor must not signal it.
    pid_ = -1;
    return Rest();
}

QStringList ChildProcess::Wait(int* exitCode) {
    // Read to the end before waiting: a child blocked on a full pipe would never exit.
    QStringList lines = Rest();
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    if (exitCode)
        *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return lines;
}
