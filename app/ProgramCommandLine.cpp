/*
 * Reads the program's command line in two passes over one parser. AnswerEarly runs on the raw
 * arguments and looks for nothing but help and version; Read runs on what Qt has left, reports
 * misuse and fills the start-up options. In both, a returned number is an exit code that ends the
 * program, and nothing means go on.
 */
#include "app/ProgramCommandLine.h"

#include "app/DatabaseSetting.h"

ProgramCommandLine::ProgramCommandLine()
    : commandLine_(QStringLiteral("Project1")),
      database_(QStringLiteral("database"),
                QStringLiteral("Keeps the tables on the PostgreSQL server at URL (for example "
                               "postgresql://registrar@db.example/unitselection) instead of the "
                               "table files. Without it, the url of the section [database] in "
                               "~/.config/unitselection/unitselection.conf, if set. A password "
                               "goes in ~/.pgpass, never in the URL."),
                QStringLiteral("URL")) {
    QCommandLineParser& parser = commandLine_.parser;
    parser.setApplicationDescription(QStringLiteral(
        "The unit selection program of a registrar's office. It works on the four table files\n"
        "stdata.db, bdata.db, vahed.db and show.db in the working folder, which must exist\n"
        "(\"tabletool create\" makes them), or on a PostgreSQL server (--database). The\n"
        "desktop menu starts it through the launcher unitselection, which gives each user a\n"
        "data folder of their own. Qt's own options\n"
        "(-platform, -style, ...) are taken as Qt takes them."));
    // Qt's options are single-dash words; read as bundles of letters, "-reverse" would hold -v.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOption(database_);
}

std::optional<int> ProgramCommandLine::AnswerEarly(const QStringList& arguments, QTextStream& out) {
    // The result of parse is ignored: Qt's options are still present and would count as unknown,
    // so misuse is left for Read to judge. The name is put in front because the parser skips the
    // first entry.
    commandLine_.parser.parse(QStringList{QStringLiteral("Project1")} + arguments);
    return commandLine_.AnswerHelpOrVersion(out);
}

std::optional<int> ProgramCommandLine::Read(const QStringList& arguments, StartupOptions& options,
                                            QTextStream& out, QTextStream& err) {
    if (const std::optional<int> answered = commandLine_.Parse(arguments, out, err))
        return answered;
    const QStringList extra = commandLine_.parser.positionalArguments();
    if (!extra.isEmpty())
        return commandLine_.Misuse(QStringLiteral("Unexpected argument '%1'.").arg(extra.front()),
                                   err);
    // Empty when --database is not given, which lets the start-up fall back to the url in the
    // setting file; a URL given here wins over that one, though the file's timeout still applies.
    options.database = commandLine_.parser.value(database_);
    // Read by the start-up itself, so that a file that cannot be read ends it in its box.
    options.settingFile = DatabaseSetting::FilePath();
    return std::nullopt;
}
