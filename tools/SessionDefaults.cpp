/*
 * Tries to store the session limits in the database and words either outcome as one line for the
 * caller to print.
 */
#include "SessionDefaults.h"

#include "db/server/ServerConnection.h"
#include "db/server/SessionLimits.h"

QString SetSessionDefaults(db::ServerConnection& server) {
    // A false result raises nothing, so the calling command goes on.
    if (!db::SessionLimits::SetDatabaseDefaults(server))
        return QStringLiteral("session limits not set as the database's defaults: only its owner "
                              "may; each desk still sets them for itself (docs/scaling.md)");
    return QStringLiteral("session limits set as the database's defaults: a transaction left idle "
                          "%1 s is ended, and a lost connection with it")
        .arg(db::ServerConnection::DefaultDeadline.count() / 1000);
}
