/*
 * Makes the four empty tables of the default layout, either on a server or in a folder, by the
 * form of the single argument. Both ways hand the whole set of schemas to one call and print their
 * lines only after it returns, so an exception from it leaves no table reported as created. Wrong
 * usage comes back as an exit code, while a refused place or a failed step leaves as an exception.
 */
#include "CreateCommand.h"

#include "DeskGroups.h"
#include "FolderPlace.h"
#include "ServerUrl.h"
#include "SessionDefaults.h"
#include "core/CommandLine.h"
#include "core/Exception.h"
#include "data/DefaultSchema.h"
#include "data/Tables.h"
#include "db/choice/Database.h"
#include "db/files/TableFileSchema.h"
#include "db/server/ServerConnection.h"
#include "db/server/ServerSchema.h"

#include <QDir>
#include <QFileInfo>

int RunCreateCommand(const QStringList& args, QTextStream& out, QTextStream& err) {
    core::CommandLine commandLine(QStringLiteral("tabletool create"), false);
    commandLine.parser.setApplicationDescription(
        QStringLiteral("Makes the four empty table files of the default layout (stdata.db,\n"
                       "bdata.db, vahed.db, show.db) in a folder, made when missing, or the\n"
                       "four tables on a PostgreSQL server (a URL postgresql://...) with the\n"
                       "desks' group roles: unitselection_desk registers, unitselection_viewer\n"
                       "only looks. Nothing is written when one of the tables is there already."));
    commandLine.parser.addPositionalArgument(
        QStringLiteral("DIR|URL"), QStringLiteral("The folder or the server's database."));
    // An answer of 0 also returns here, since the condition asks only whether there is one.
    if (const std::optional<int> answered = commandLine.Parse(args, out, err))
        return *answered;
    const QStringList folders = commandLine.parser.positionalArguments();
    if (folders.size() != 1)
        return commandLine.Misuse(QStringLiteral("One folder or database URL expected."), err);

    if (IsServerUrl(folders[0])) {
        db::Database::CheckServerUrl(folders[0]);
        db::ServerConnection connection(folders[0]);
        // Tables, rules and group rights are made in this one call. What it gives back serves the
        // output alone: a line for each rule, and whether the groups got their rights.
        const db::ServerSchema::Made made = db::ServerSchema::Create(
            connection, data::DefaultSchema::Schemas(), data::DefaultSchema::Report().tableName,
            data::DefaultSchema::Rules());
        for (const auto& [file, schema] : data::DefaultSchema::All())
            out << "created table " << schema.tableName << "\n";
        for (const QString& line : made.rules)
            out << line << "\n";
        out << DeskGroupsLine(made.granted) << "\n";
        // An empty line means there is nothing to tell the administrator, so no blank line is
        // printed.
        if (const QString ending = SessionEndingLine(connection); !ending.isEmpty())
            out << ending << "\n";
        // The call does the setting and gives the line to print: leaving out this output would
        // leave out the defaults too.
        out << SetSessionDefaults(connection) << "\n";
        return 0;
    }
    // A folder that is not there yet is made, with the folders above it, as mkdir -p does; a file
    // in its place, or a folder that may not be searched, is refused.
    if (!QFileInfo::exists(folders[0]) && !QDir().mkpath(folders[0]))
        throw core::Exception(QStringLiteral("the folder cannot be made: %1").arg(folders[0]),
                              QStringLiteral("EToolError"));
    // Needed for a path that was there before as well: a plain file also counts as existing, so
    // mkpath is passed over and the refusal falls to this call.
    FolderPlace::Require(folders[0]);
    const QDir dir(folders[0]);
    db::TableFileSchema::CreateAll(dir.path(), data::DefaultSchema::All());
    for (const auto& [file, schema] : data::DefaultSchema::All())
        out << "created " << dir.filePath(file) << "\n";
    return 0;
}
