#pragma once

#include "support/RecordingDialogService.h"
#include "support/TempFolder.h"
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

// A box that the real dialog service showed, as the operator saw it.
struct SeenBox {
    QString title;
    QString text;
    int icon = 0; // QMessageBox::Icon
    QStringList buttons;
    Qt::LayoutDirection direction = Qt::RightToLeft;
};

// Answers every real message box of a run with its "OK" button, noting what each one showed.
class BoxAnswerer : public QObject {
public:
    BoxAnswerer();
    QList<SeenBox> seen;

protected:
    void timerEvent(QTimerEvent* event) override;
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
    // The same with the real boxes; a BoxAnswerer made beforehand answers them.
    int StartWithRealBoxes(const std::function<void()>& whileRunning = {});

private:
    int Run(vcl::DialogService* dialogs, const std::function<void()>& whileRunning);

protected:
    testsupport::TempFolder folder;
    testsupport::RecordingDialogService boxes;
    ShownWindows shown;
};
