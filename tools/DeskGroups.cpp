/*
 * Ties the general grant of desk group rights to this program's default tables, with the report
 * table named separately, and words the outcome for the commands that make tables on a server.
 */
#include "DeskGroups.h"

#include "data/DefaultSchema.h"
#include "db/server/DeskGroups.h"

bool GrantDeskGroups(db::ServerConnection& server) {
    return db::DeskGroups::Grant(server, data::DefaultSchema::Schemas(),
                                 data::DefaultSchema::Report().tableName);
}

QString DeskGroupsLine(bool made) {
    if (!made)
        return QStringLiteral("desk groups not made: this role may not make roles; grant the "
                              "desks their rights as README \"Several desks\" tells");
    return QStringLiteral("desk groups: %1 (registers), %2 (only looks)")
        .arg(db::DeskGroups::Registering, db::DeskGroups::Looking);
}
