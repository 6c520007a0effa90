// The main of every test program without windows, in place of gtest_main's: the run keeps its
// tables in the table files of each test's folder, as the program does when it names no server,
// and has a home of its own.
#ifndef UNITSEL_TEST_WITHOUT_TABLES
#include "db/choice/Database.h"
#endif
#include "OwnHome.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testsupport::UseOwnHome();
    ::testing::InitGoogleTest(&argc, argv);
#ifndef UNITSEL_TEST_WITHOUT_TABLES
    db::Database::UseFiles();
#endif
    return RUN_ALL_TESTS();
}
