#pragma once

#include "db/TableSchema.h"

#include <QString>

namespace db {
class ServerConnection;
}

namespace data {

// The layout of the four table files as this program creates them.
class DefaultSchema {
public:
    static db::TableSchema Student();   // stdata.db
    static db::TableSchema Course();    // bdata.db
    static db::TableSchema Selection(); // vahed.db
    static db::TableSchema Report();    // show.db

    // The four schemas with their file names, in start-up order.
    static QList<std::pair<QString, db::TableSchema>> All();
    // Creates the four empty table files in a folder; refuses to overwrite any of them.
    static void CreateAll(const QString& folder);
    // Creates the four empty tables on a PostgreSQL server in one transaction, with the desk
    // groups' rights (GrantDeskGroups: whether they were made); refuses, making none, when any of
    // the tables is there already.
    static bool CreateAllOnServer(db::ServerConnection& connection);

    // The group roles that a desk's login is made a member of: one for a desk that registers and
    // selects, one for a desk that only looks (and prints reports). Each may do what its desk
    // does and nothing more: no row of the three tables is changed or deleted, and no lock of
    // theirs keeps the other desks out.
    static inline const QString RegisteringGroup = QStringLiteral("unitselection_desk");
    static inline const QString LookingGroup = QStringLiteral("unitselection_viewer");
    // Makes the groups where missing and grants them their rights on those of the four tables
    // that are on the server, in the connection's transaction; false, granting nothing, when the
    // groups are missing and the connected role may not make roles.
    static bool GrantDeskGroups(db::ServerConnection& connection);
};

} // namespace data
