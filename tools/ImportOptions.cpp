/*
 * Reads the import's command line into its options, or gives the exit code when there is nothing
 * left to run. It checks only the form of the arguments, that there are two paths and a positive
 * number; whether the paths exist and the code page is known is decided later, by the code that
 * uses them.
 */
#include "ImportOptions.h"

#include "core/CommandLine.h"

#include <QCommandLineOption>

std::variant<ImportOptions, int> ImportOptions::Parse(const QStringList& args, QTextStream& out,
                                                      QTextStream& err) {
    core::CommandLine commandLine(QStringLiteral("tabletool import"), false);
    QCommandLineParser& parser = commandLine.parser;
    parser.setApplicationDescription(QStringLiteral(
        "Makes new table files of the old program's Paradox tables, without changing them:\n"
        "every *.db table of a folder into a folder (made if missing), or one table into a\n"
        "file or a folder, or onto a PostgreSQL server (DEST a URL postgresql://...). Nothing\n"
        "is overwritten, and a table that cannot be read stops the import with no new table\n"
        "left."));
    const QCommandLineOption codePage(
        QStringLiteral("codepage"),
        QStringLiteral("The code page of the old texts, for every table (default: each table's "
                       "own, 437 when it names none)."),
        QStringLiteral("N"));
    parser.addOption(codePage);
    parser.addPositionalArgument(QStringLiteral("SRC"),
                                 QStringLiteral("The old folder, or one old table."));
    parser.addPositionalArgument(
        QStringLiteral("DEST"),
        QStringLiteral("The new folder, the new table file, or a database URL."));
    if (const std::optional<int> answered = commandLine.Parse(args, out, err))
        return *answered;
    const QStringList paths = parser.positionalArguments();
    // Checked before the list is indexed below, which needs both entries.
    if (paths.size() != 2)
        return commandLine.Misuse(
            QStringLiteral("An old folder or table and a new one expected, %1 given.")
                .arg(paths.size()),
            err);
    ImportOptions options;
    options.source = paths[0];
    options.target = paths[1];
    if (parser.isSet(codePage)) {
        bool ok = false;
        options.codePage = parser.value(codePage).toInt(&ok);
        // Zero is refused although it is a number, because in the options it stands for each
        // table's own code page. So 1256 is taken, while 0, -5, cp1256 and a number too large for
        // an int end as misuse.
        if (!ok || options.codePage <= 0)
            return commandLine.Misuse(
                QStringLiteral("The code page is a number, not '%1'.").arg(parser.value(codePage)),
                err);
    }
    return options;
}
