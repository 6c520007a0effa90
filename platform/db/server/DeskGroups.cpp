/*
 * Makes sure of two group roles, then grants each its rights table by table through ServerSchema,
 * passing over tables the server does not have.
 */
#include "db/server/DeskGroups.h"

#include "db/server/ServerSchema.h"

#include <QStringList>

namespace db {

bool DeskGroups::Grant(ServerConnection& connection, const QList<TableSchema>& tables,
                       const QString& reportTable) {
    if (!ServerSchema::EnsureGroup(connection, Registering) ||
        !ServerSchema::EnsureGroup(connection, Looking))
        return false;
    const QStringList adds{QStringLiteral("SELECT"), QStringLiteral("INSERT")};
    const QStringList fills = adds + QStringList{QStringLiteral("DELETE")};
    for (const TableSchema& schema : tables) {
        if (!ServerSchema::Exists(connection, schema.tableName))
            continue;
        // Both groups get DELETE on the report table alone; elsewhere Registering gets SELECT and
        // INSERT, and Looking only SELECT.
        const bool report = schema.tableName == reportTable;
        ServerSchema::Grant(connection, Registering, schema.tableName, report ? fills : adds);
        ServerSchema::Grant(connection, Looking, schema.tableName,
                            report ? fills : QStringList{QStringLiteral("SELECT")});
    }
    return true;
}

} // namespace db
