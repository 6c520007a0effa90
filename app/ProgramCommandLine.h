#pragma once

#include "app/StartupOptions.h"
#include "core/CommandLine.h"

#include <QStringList>
#include <QTextStream>
#include <optional>

// Project1's command line. Without arguments the program runs as it always has. -h/--help and
// -v/--version are answered before the QApplication is made, so that they need no display;
// anything else waits until Qt has taken its own options (-platform, -style, ...) out.
class ProgramCommandLine {
public:
    ProgramCommandLine();

    // The process's arguments after the program's name, Qt's options still among them. Returns
    // 0 once the help or the version is printed; nothing otherwise, a misuse included.
    std::optional<int> AnswerEarly(const QStringList& arguments, QTextStream& out);

    // What the QApplication left of the arguments after the program's name, read into options.
    // Returns the exit code when the command line is answered already (help, version or a
    // misuse, 2); nothing when the program is to run.
    std::optional<int> Read(const QStringList& arguments, StartupOptions& options, QTextStream& out,
                            QTextStream& err);

private:
    core::CommandLine commandLine_;
    QCommandLineOption database_;
};
