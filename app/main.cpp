/*
 * Starts the program in stages, each of which may end it with an exit code: help or version first,
 * then the display check, then the QApplication and the full command line, and last the windows.
 */
#include "app/DisplayCheck.h"
#include "app/ProgramCommandLine.h"
#include "app/Project1.h"
#include "core/Utf8Locale.h"

#include <QApplication>
#include <QTextStream>
#include <cstdio>

int main(int argc, char** argv) {
    core::Utf8Locale::Choose();
    QTextStream out(stdout);
    QTextStream err(stderr);
    ProgramCommandLine commandLine;
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (const std::optional<int> answered = commandLine.AnswerEarly(arguments, out))
        return *answered;
    const DisplayCheck display(QString::fromLocal8Bit(argv[0]));
    if (const QString missing = display.Missing(arguments); !missing.isEmpty()) {
        err << missing << Qt::endl;
        return 1;
    }
    // Must come before the QApplication, whose constructor is where Qt raises that fatal message.
    display.ExplainPlatformFailure();

    QApplication qtApplication(argc, argv);
    StartupOptions options;
    if (const std::optional<int> answered =
            commandLine.Read(qtApplication.arguments().mid(1), options, out, err))
        return *answered;
    return RunProject1(options);
}
