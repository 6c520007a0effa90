/*
 * Upgrades the tables of one server database and prints what was done. After the URL is checked, a
 * single connection serves three steps in turn: the schema upgrade, the line about ending
 * sessions, and the session defaults. An exception in one step skips those after it and passes to
 * the caller.
 */
#include "UpgradeCommand.h"

#include "DeskGroups.h"
#include "ServerUrl.h"
#include "SessionDefaults.h"
#include "core/CommandLine.h"
#include "data/DefaultSchema.h"
#include "db/choice/Database.h"
#include "db/server/ServerConnection.h"
#include "db/server/ServerSchema.h"

int RunUpgradeCommand(const QStringList& args, QTextStream& out, QTextStream& err) {
    core::CommandLine commandLine(QStringLiteral("tabletool upgrade"), false);
    commandLine.parser.setApplicationDescription(QStringLiteral(
        "Brings the four tables on a PostgreSQL server (a URL postgresql://...) that an\n"
        "earlier version made up to this one: the rules between their rows (one student\n"
        "and one course per code, selections naming stored ones), made where the rows\n"
        "keep them and named where they do not; the desks' groups' rights and the\n"
        "program's functions made afresh. Every row is kept. Run it while no desk stores."));
    commandLine.parser.addPositionalArgument(QStringLiteral("URL"),
                                             QStringLiteral("The server's database."));
    if (const std::optional<int> answered = commandLine.Parse(args, out, err))
        return *answered;
    const QStringList places = commandLine.parser.positionalArguments();
    // The count is tested first, so places[0] is read only when there is exactly one argument.
    if (places.size() != 1 || !IsServerUrl(places[0]))
        return commandLine.Misuse(QStringLiteral("One database URL expected."), err);
    db::Database::CheckServerUrl(places[0]);
    db::ServerConnection connection(places[0]);
    for (const QString& line : db::ServerSchema::Upgrade(connection, data::DefaultSchema::Schemas(),
                                                         data::DefaultSchema::Report().tableName,
                                                         data::DefaultSchema::Rules()))
        out << line << "\n";
    // An empty line means there is nothing to tell, and no blank line is printed for it.
    if (const QString ending = SessionEndingLine(connection); !ending.isEmpty())
        out << ending << "\n";
    // Limits that could not be set only change the wording of this line; the command still returns
    // 0.
    out << SetSessionDefaults(connection) << "\n";
    return 0;
}
