#pragma once

#include <QString>
#include <QStringList>

namespace db {
class ServerConnection;
}

// Makes the rules between the rows of the program's four tables on a server where their rows keep
// them (db::ServerRules) and grants the desks' group roles their rights (db::DeskGroups::Grant),
// inside the connection's transaction: a line for each rule and one for the groups.
QStringList SetUpServerTables(db::ServerConnection& server);

// The line that tells the administrator whether the desks' group roles were made and granted
// their rights on the new tables.
QString DeskGroupsLine(bool made);

// A line telling the administrator that the tables' owner may not end the sessions of desk logins
// that hold a write lock for long, and how to let it; empty when it may.
QString SessionEndingLine(db::ServerConnection& server);
