/*
 * Asks the server whether a table exists and builds the clause that its functions are defined
 * with.
 */
#include "db/server/ServerCatalog.h"

#include "db/EngineError.h"
#include "db/Identifier.h"
#include "db/server/ServerConnection.h"

#include <libpq-fe.h>

namespace db {

bool ServerCatalog::Exists(ServerConnection& connection, const QString& tableName) {
    // to_regclass gives null for a missing name where a cast would raise an error. It parses its
    // text as an identifier, so an unquoted name would be folded to lower case.
    const ServerResult result = connection.Exec("SELECT to_regclass($1) IS NOT NULL",
                                                {QuoteIdentifier(tableName).toUtf8()}, tableName);
    return PQgetvalue(result.get(), 0, 0)[0] == 't';
}

QString ServerCatalog::Definer(ServerConnection& connection) {
    const ServerResult schemaResult = connection.Exec("SELECT current_schema()", {}, {});
    if (PQgetisnull(schemaResult.get(), 0, 0))
        throw EngineError::Make({QStringLiteral("The database has no schema to make the tables "
                                                "in: its search path names none.")});
    // pg_temp is named last because PostgreSQL otherwise searches it first for tables.
    return QStringLiteral("LANGUAGE plpgsql SECURITY DEFINER SET search_path = %1, pg_temp")
        .arg(QuoteIdentifier(QString::fromUtf8(PQgetvalue(schemaResult.get(), 0, 0))));
}

} // namespace db
