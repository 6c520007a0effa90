/*
 * Sets up what the tables on a server need besides their rows, and words the outcome for the
 * administrator. The copy command calls SetUpServerTables; the create command has its rules and
 * rights made elsewhere and shares only the two functions that word a line.
 */
#include "DeskGroups.h"

#include "data/DefaultSchema.h"
#include "db/server/DeskGroups.h"
#include "db/server/ServerRules.h"

QStringList SetUpServerTables(db::ServerConnection& server) {
    // Nothing is committed here: the caller does that, and can still roll back rules and rights
    // together with the tables.
    QStringList lines = db::ServerRules::Make(server, data::DefaultSchema::Rules());
    lines << DeskGroupsLine(db::DeskGroups::Grant(server, data::DefaultSchema::Schemas(),
                                                  data::DefaultSchema::Report().tableName));
    if (const QString ending = SessionEndingLine(server); !ending.isEmpty())
        lines << ending;
    return lines;
}

// Groups that could not be made are told in a line, not thrown, so the command goes on without
// them.
QString DeskGroupsLine(bool made) {
    if (!made)
        return QStringLiteral("desk groups not made: this role may not make roles; grant the "
                              "desks their rights as README \"Several desks\" tells");
    return QStringLiteral("desk groups: %1 (registers), %2 (only looks)")
        .arg(db::DeskGroups::Registering, db::DeskGroups::Looking);
}

QString SessionEndingLine(db::ServerConnection& server) {
    if (db::DeskGroups::MayEndSessions(server))
        return {};
    return QStringLiteral("note: the tables' owner may not end other logins' sessions, so a desk's "
                          "login that holds a write lock for long is not ended; a superuser's "
                          "GRANT pg_signal_backend TO the owner lets it");
}
