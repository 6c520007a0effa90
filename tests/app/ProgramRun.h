#pragma once

#include "support/TempFolder.h"
#include "vcl/RecordingDialogService.h"
#include "vcl/TForm.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

// Notes every window that is shown, by its object name.
class ShownWindows : public QObject {
public:
    ShownWindows();
    ~ShownWindows() override;
    QStringList names;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Form1 to Form5, while the program runs.
QList<vcl::TForm*> TheFiveWindows();

// A whole run of the program in-process, in a fresh working folder with the four empty tables,
// every box recorded.
class ProgramRun : public ::testing::Test {
protected:
    ProgramRun();

    // Starts the program; once the main window is up, runs the scenario, then presses the exit
    // button unless the scenario ended the program itself. Returns the exit code.
    int Start(const std::function<void()>& whileRunning = {});

    testsupport::TempFolder folder;
    vcl::RecordingDialogService boxes;
    ShownWindows shown;
};
