// The main of a test program that needs a real display (the X selection, for one): the run starts
// an Xvfb of its own, which picks a free display number itself, so that runs side by side never
// race for one. It listens on its Unix socket only, and goes when the run ends.
#ifndef UNITSEL_TEST_WITHOUT_TABLES
#include "db/choice/Database.h"
#endif
#include "OwnHome.h"
#include "ReadyChild.h"

#include <QApplication>
#include <cstdio>
#include <gtest/gtest.h>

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
    // The server writes its display number once it accepts clients.
    const testsupport::ReadyChild server(
        {"Xvfb", "-displayfd", "%fd", "-nolisten", "tcp", "-screen", "0", "1280x1024x24"});
    if (server.Line().empty()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    qputenv("DISPLAY", QByteArray(":") + QByteArray::fromStdString(server.Line()));
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
