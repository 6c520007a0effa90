#pragma once

#include <QString>

namespace db {

class ServerConnection;

// What the schema and the desk groups both ask of the server's catalogue.
class ServerCatalog {
public:
    // Whether a table of this name exists (as the search path finds it).
    static bool Exists(ServerConnection& connection, const QString& tableName);
    // How the program's functions run: with their owner's rights, so that a desk needs no right
    // on the change table beyond reading it, and a search path fixed to the tables' schema, so
    // that they find no other objects.
    static QString Definer(ServerConnection& connection);
};

} // namespace db
