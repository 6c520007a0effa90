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
    // Creates the four empty tables on a PostgreSQL server in one transaction; refuses, making
    // none, when any of them is there already.
    static void CreateAllOnServer(db::ServerConnection& connection);
};

} // namespace data
