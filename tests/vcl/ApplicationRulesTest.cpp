/*
 * Pins three text rules of TApplication, all called as static functions on plain strings: the
 * title taken from a program's path, the text of the error box and the text of a fatal error. No
 * application object is made, so the tests need no order or set-up.
 */
#include "vcl/TApplication.h"

#include <gtest/gtest.h>

namespace {

using vcl::TApplication;

// The folder part goes first, at either kind of slash, then everything from the first dot on, so
// ".hidden" leaves nothing. The first letter stays as it is, "project1" included, and the later
// ones are lowered beyond ASCII too: "ÉCOLE" gives "École".
TEST(ApplicationTitle, IsTheFileNameCutAtTheFirstDotWithLaterLettersInLowerCase) {
    const struct {
        const char* path;
        const char* title;
    } cases[] = {
        {"Project1", "Project1"},
        {"/usr/local/bin/Project1", "Project1"},
        {"C:\\Program Files\\Unit\\Project1.exe", "Project1"},
        {"PROJECT1.EXE", "Project1"},
        {"project1", "project1"},
        {"My.Unit.Selection.exe", "My"},
        {"UnitSelection", "Unitselection"},
        {"/opt/app/.hidden", ""},
        {"", ""},
        {"X", "X"},
        {"ÉCOLE.exe", "École"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TApplication::TitleFromFileName(QString::fromUtf8(c.path)),
                  QString::fromUtf8(c.title))
            << c.path;
}

// The last character's code decides. The full stop is 0x2E: a comma (0x2C), a quote, a bracket,
// "!" or a blank lies below it and adds nothing, while "/" (0x2F), digits, Latin and Persian
// letters lie above it. An empty message stays empty.
TEST(ErrorBoxText, AddsAFullStopOnlyAfterACharacterAboveTheFullStop) {
    const struct {
        const char* message;
        const char* shown;
    } cases[] = {
        {"Field 'x' not found", "Field 'x' not found."},
        {"'abc' is not a valid integer value", "'abc' is not a valid integer value."},
        {"Range check error", "Range check error."},
        {"Error 42", "Error 42."},
        {"Done.", "Done."},
        {"Stop!", "Stop!"},
        {"(Null)", "(Null)"},
        {"in \"C:\\rav1.rav\"", "in \"C:\\rav1.rav\""},
        {"ends in a comma,", "ends in a comma,"},
        {"ends in a slash/", "ends in a slash/."},
        {"trailing blank ", "trailing blank "},
        {"", ""},
        {"لطفا اطلاعات را کامل کنيد", "لطفا اطلاعات را کامل کنيد."},
        {"!!لطفا", "!!لطفا."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TApplication::ErrorBoxText(QString::fromUtf8(c.message)),
                  QString::fromUtf8(c.shown))
            << c.message;
}

// The address is upper-case hexadecimal, padded to eight digits and not cut when longer: 0x4a1f0
// gives 0004A1F0, 0x123456789a keeps its ten. The message follows the error box's rule, so "Stop!"
// gets no full stop.
TEST(FatalErrorText, GivesClassModuleAndAddressThenTheMessageWithItsFullStop) {
    EXPECT_EQ(TApplication::FatalErrorText(QStringLiteral("EDBEngineError"),
                                           QStringLiteral("Project1"), 0x4a1f0,
                                           QStringLiteral("Table does not exist")),
              QStringLiteral("Exception EDBEngineError in module Project1 at 0004A1F0.\n"
                             "Table does not exist."));
    EXPECT_EQ(TApplication::FatalErrorText(QStringLiteral("EDatabaseError"),
                                           QStringLiteral("Project1"), 0x123456789a,
                                           QStringLiteral("Stop!")),
              QStringLiteral("Exception EDatabaseError in module Project1 at 123456789A.\nStop!"));
    // No address known: none is named.
    EXPECT_EQ(TApplication::FatalErrorText(QStringLiteral("Exception"), QStringLiteral("Project1"),
                                           std::nullopt, QStringLiteral("std::bad_alloc")),
              QStringLiteral("Exception Exception in module Project1.\nstd::bad_alloc."));
}

} // namespace
