#pragma once

#include "db/Value.h"
#include "support/RecordingDialogService.h"
#include "support/TempFolder.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace reliability {

using Rows = QList<QList<db::Value>>;

// The whole program started in-process over the four tables of a fresh working folder, each with a
// few hundred rows, every box and dialog recorded; the report project is a copy in the folder.
class RunningProgram : public ::testing::Test {
protected:
    RunningProgram();

    // The four tables with their rows, and the report project, in the working directory.
    static void MakeTables();

    // Starts the program; once the main window is up, runs the scenario, then presses the exit
    // button unless the program has ended. Returns the exit code.
    int Start(const std::function<void()>& whileRunning = {});

    // Every row of a table file in row order, read past the program's engine.
    static Rows Stored(const QString& file);
    // Where two row lists part, or nothing when they are the same.
    static std::string Difference(const Rows& actual, const Rows& expected);
    // The bytes of the four table files.
    static QHash<QString, QByteArray> Files();
    // The report project in the working directory.
    static QString ProjectFile();

    testsupport::TempFolder folder;
    testsupport::RecordingDialogService boxes;
    QStringList shown; // windows shown during the run, by name

private:
    // Notes every window shown.
    class Watch : public QObject {
    public:
        explicit Watch(QStringList& shown);
        ~Watch() override;

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override;

    private:
        QStringList& shown_;
    };
    Watch watch_{shown};
};

// The operator's click, through the window layer's dispatch.
void Press(QWidget* control);

} // namespace reliability
