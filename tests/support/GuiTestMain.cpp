// The main of every test program that makes windows: one QApplication for the whole run, made
// before any test, as the window layer expects.
#ifndef UNITSEL_TEST_WITHOUT_TABLES
#include "db/choice/Database.h"
#endif
#include "OwnHome.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testsupport::UseOwnHome();
    // Tests run headless unless told otherwise, also when the build lists them.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
#ifndef UNITSEL_TEST_WITHOUT_TABLES
    // The tables are the table files of each test's folder unless a test names a server.
    db::Database::UseFiles();
#endif
    return RUN_ALL_TESTS();
}
