// The main of a test program that needs a real display (the X selection, for one): the run starts
// an Xvfb of its own, which picks a free display number itself, so that runs side by side never
// race for one. It listens on its Unix socket only, and goes when the run ends.
#ifndef UNITSEL_TEST_WITHOUT_TABLES
#include "db/choice/Database.h"
#endif
#include "OwnHome.h"

#include <QApplication>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The display number that the server writes once it accepts clients, or -1.
int StartServer(pid_t& server) {
    int ready[2];
    if (pipe(ready) != 0)
        return -1;
    server = fork();
    if (server == 0) {
        // The server goes with the run, and keeps none of its output channels open.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        close(ready[0]);
        const std::string fd = std::to_string(ready[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0",
               "1280x1024x24", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(ready[1]);
    std::string number;
    char c = 0;
    while (read(ready[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(ready[0]);
    return number.empty() ? -1 : std::atoi(number.c_str());
}

} // namespace

int main(int argc, char** argv) {
    testsupport::UseOwnHome();
    ::testing::InitGoogleTest(&argc, argv);
#ifndef UNITSEL_TEST_WITHOUT_TABLES
    // The tables are the table files of each test's folder unless a test names a server.
    db::Database::UseFiles();
#endif
    // Listing the tests needs no display.
    if (::testing::GTEST_FLAG(list_tests)) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication application(argc, argv);
        return RUN_ALL_TESTS();
    }
    pid_t server = -1;
    const int display = StartServer(server);
    if (display < 0) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    qputenv("DISPLAY", QByteArray(":") + QByteArray::number(display));
    qputenv("QT_QPA_PLATFORM", "xcb");
    int result = 1;
    {
        QApplication application(argc, argv);
        result = RUN_ALL_TESTS();
    }
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
    return result;
}
