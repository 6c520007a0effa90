// The main of every test program without windows, in place of gtest_main's: the run keeps its
// tables in the table files of each test's folder, as the program does when it names no server.
#include "db/choice/Database.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    db::Database::UseFiles();
    return RUN_ALL_TESTS();
}
