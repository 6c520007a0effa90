#pragma once

#include "support/RecordingDialogService.h"
#include "vcl/TApplication.h"

#include <benchmark/benchmark.h>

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
    // A box means the handler took another path than the one measured: the figure is void.
    void NoBoxes(benchmark::State& state) const;

private:
    testsupport::RecordingDialogService boxes_;
    vcl::TApplication application_;
};

// The student registration window shown and filled in for a new student under the given code,
// ready for its confirm.
void FillNewStudent(int code);

} // namespace bench
