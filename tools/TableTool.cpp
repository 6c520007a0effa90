// tabletool: makes, shows and converts the program's table files.

#include "CopyCommand.h"
#include "CreateCommand.h"
#include "DumpCommand.h"
#include "ImportCommand.h"
#include "UpgradeCommand.h"
#include "core/CommandLine.h"
#include "core/Exception.h"
#include "core/Utf8Locale.h"
#include "db/choice/Database.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>
#include <cstdio>

namespace {

// Each command reads its own arguments (and answers its own --help).
struct Command {
    // Compared exactly with the first argument, so "Dump" does not find "dump".
    QString name;
    QString synopsis;
    QString summary;
    // Gets the arguments after the command's name; what it returns becomes the exit code of the
    // process.
    int (*run)(const QStringList& args, QTextStream& out, QTextStream& err);
};

// One list, built on the first call, feeds both the help text and the dispatch in main, so an
// entry added here shows up in both.
const QList<Command>& Commands() {
    static const QList<Command> commands{
        {QStringLiteral("create"), QStringLiteral("create DIR|URL"),
         QStringLiteral("makes the four empty tables in a folder or on a server"),
         RunCreateCommand},
        {QStringLiteral("dump"), QStringLiteral("dump [--header] FILE|URL TABLE"),
         QStringLiteral("shows a table's rows as tab-separated lines"), RunDumpCommand},
        {QStringLiteral("copy"), QStringLiteral("copy SRC DEST"),
         QStringLiteral("copies the four tables between folders and servers"), RunCopyCommand},
        {QStringLiteral("import"), QStringLiteral("import SRC DEST"),
         QStringLiteral("makes new tables (files or on a server) of the old program's Paradox "
                        "tables"),
         RunImportCommand},
        {QStringLiteral("upgrade"), QStringLiteral("upgrade URL"),
         QStringLiteral("brings an earlier version's tables on a server up to date"),
         RunUpgradeCommand},
    };
    return commands;
}

QString Description() {
    QString text = QStringLiteral("Makes, shows, copies and converts the tables of the unit "
                                  "selection program.\n\nCommands:\n");
    // The width -31 pads the synopsis on the right to line up the summaries. The longest one,
    // dump's, has 30 characters and gets one space; "upgrade URL" has 11 and gets 20. A longer
    // synopsis would not be cut but would push its summary out of line.
    for (const Command& command : Commands())
        text += QStringLiteral("  %1  %2\n").arg(command.synopsis, -31).arg(command.summary);
    text += QStringLiteral("\n\"tabletool COMMAND --help\" tells a command's own options.");
    return text;
}

} // namespace

int main(int argc, char** argv) {
    // On Unix QCoreApplication takes up the locale when it is built, so this call comes before it.
    core::Utf8Locale::Choose();
    QCoreApplication app(argc, argv);
    // The table files unless a command names a server.
    db::Database::UseFiles();
    QTextStream out(stdout);
    QTextStream err(stderr);

    core::CommandLine commandLine(QStringLiteral("tabletool"));
    commandLine.parser.setApplicationDescription(Description());
    commandLine.parser.addPositionalArgument(
        QStringLiteral("command"), QStringLiteral("create, dump, copy, import or upgrade."),
        QStringLiteral("COMMAND [ARGUMENTS...]"));
    // What follows the command belongs to it.
    commandLine.parser.setOptionsAfterPositionalArgumentsMode(
        QCommandLineParser::ParseAsPositionalArguments);
    // mid(1) drops the program's own name.
    if (const std::optional<int> answered = commandLine.Parse(app.arguments().mid(1), out, err))
        return *answered;

    QStringList args = commandLine.parser.positionalArguments();
    // With no command the help goes to the error stream and the exit code is 2, so a script does
    // not take it for success.
    if (args.isEmpty()) {
        err << commandLine.HelpText();
        return 2;
    }
    const QString name = args.takeFirst();
    for (const Command& command : Commands()) {
        if (command.name != name)
            continue;
        try {
            return command.run(args, out, err);
        } catch (const core::Exception& e) {
            // Rows written before the failure may still sit in the stream's buffer; flushing them
            // first keeps them ahead of the message on a terminal.
            out.flush();
            err << "tabletool: " << e.Message() << "\n";
            return 1;
        }
    }
    // Reached only when no name matched, since a matching entry returns from the loop whether its
    // command succeeds or raises a core::Exception.
    return commandLine.Misuse(QStringLiteral("Unknown command '%1'.").arg(name), err);
}
