/*
 * Forks a helper, hands it a pipe's write end and blocks in the constructor until a line or the
 * pipe's end arrives.
 */
#include "support/ReadyChild.h"

#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

namespace {

[[noreturn]] void Exec(std::vector<std::string> command, int fd) {
    // This setting outlasts execvp, so the helper gets SIGTERM if its parent dies without running
    // the destructor.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    std::vector<char*> argv;
    for (std::string& argument : command) {
        for (std::size_t at; (at = argument.find("%fd")) != std::string::npos;)
            argument.replace(at, 3, std::to_string(fd));
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    // Leaves without running the exit handlers copied from the parent.
    _exit(127);
}

} // namespace

ReadyChild::ReadyChild(std::vector<std::string> command) {
    int ready[2];
    if (command.empty() || pipe(ready) != 0)
        return;
    pid_ = fork();
    if (pid_ == 0) {
        close(ready[0]);
        Exec(std::move(command), ready[1]);
    }
    // With this copy open, read would never report the end when the helper dies without a line.
    close(ready[1]);
    char c = 0;
    while (pid_ > 0 && read(ready[0], &c, 1) == 1 && c != '\n')
        line_ += c;
    close(ready[0]);
}

ReadyChild::~ReadyChild() {
    if (pid_ <= 0)
        return;
    kill(pid_, SIGTERM);
    // Reaps the helper, so no zombie stays.
    waitpid(pid_, nullptr, 0);
}

} // namespace testsupport
