#include "app/ProgramCommandLine.h"
#include "app/Project1.h"

#include <QApplication>
#include <QTextStream>
#include <cstdio>

int main(int argc, char** argv) {
    QTextStream out(stdout);
    QTextStream err(stderr);
    ProgramCommandLine commandLine;
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (const std::optional<int> answered = commandLine.AnswerEarly(arguments, out))
        return *answered;

    QApplication qtApplication(argc, argv);
    StartupOptions options;
    if (const std::optional<int> answered =
            commandLine.Read(qtApplication.arguments().mid(1), options, out, err))
        return *answered;
    return RunProject1(options);
}
