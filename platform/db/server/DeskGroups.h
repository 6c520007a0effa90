#pragma once

#include "db/TableSchema.h"

#include <QList>
#include <QString>

namespace db {

class ServerConnection;

// The group roles that a desk's login is made a member of: one for a desk that registers and
// selects, one for a desk that only looks (and prints reports). Each may do what its desk does and
// nothing more: no row of the program's tables is changed or deleted but the report table's, and no
// lock of theirs keeps the other desks out.
class DeskGroups {
public:
    static inline const QString Registering = QStringLiteral("unitselection_desk");
    static inline const QString Looking = QStringLiteral("unitselection_viewer");
    // The function that empties the report table for a desk that may add to it.
    static inline const QString EmptyFunction = QStringLiteral("unitselection_empty");

    // Makes the groups where missing and grants them their rights on those of the tables that are
    // on the server, in the connection's transaction, in place of those they had; the report
    // table, emptied and filled again by every report from any desk, is emptied through a
    // function (EmptyFunction), never by a right to delete. Only the groups may call the
    // program's functions. False, granting nothing, when the groups are missing and the connected
    // role may not make roles.
    static bool Grant(ServerConnection& connection, const QList<TableSchema>& tables,
                      const QString& reportTable);
    // Whether the role that owns the program's functions may end other logins' sessions: what
    // frees a write lock that a desk's login holds far longer than any desk's write.
    static bool MayEndSessions(ServerConnection& connection);
};

} // namespace db
