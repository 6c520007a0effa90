#pragma once

#include <QString>

namespace db {
class ServerConnection;
}

// Grants the desks' group roles their rights on the program's four tables on a server, inside the
// connection's transaction: whether the groups were made and granted (db::DeskGroups::Grant).
bool GrantDeskGroups(db::ServerConnection& server);

// The line that tells the administrator whether the desks' group roles were made and granted
// their rights on the new tables.
QString DeskGroupsLine(bool made);
