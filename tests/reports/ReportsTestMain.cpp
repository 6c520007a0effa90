// The main of the report tests: one QApplication for the whole run, made before any test, since
// the dialogs, the preview and the PDF writer need one. Without a display the tests run offscreen,
// which test discovery at build time needs too.
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
