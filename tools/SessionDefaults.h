#pragma once

#include <QString>

namespace db {
class ServerConnection;
}

// Makes the session limits the database's defaults for every login (db::SessionLimits), outside
// any transaction, and gives the line that tells the administrator whether they were set.
QString SetSessionDefaults(db::ServerConnection& server);
