#pragma once

#include "support/RecordingDialogService.h"
#include "vcl/TApplication.h"

namespace bench {

// The program's five windows over the tables of the working folder, made in the program's order
// (each opening its tables) with the main window shown, as at start-up; every box is recorded
// instead of shown, so that a handler never waits for an operator.
class ProgramWindows {
public:
    ProgramWindows();
    ~ProgramWindows();
    ProgramWindows(const ProgramWindows&) = delete;
    ProgramWindows& operator=(const ProgramWindows&) = delete;

    // The texts of the boxes shown so far.
    QStringList Boxes() const { return boxes_.Texts(); }

private:
    testsupport::RecordingDialogService boxes_;
    vcl::TApplication application_;
};

} // namespace bench
