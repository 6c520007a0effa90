#include "db/server/DeskGroups.h"

#include "db/Identifier.h"
#include "db/server/ServerConnection.h"
#include "db/server/ServerSchema.h"
#include "db/server/ServerTable.h"

#include <QStringList>
#include <libpq-fe.h>

namespace db {
namespace {

void Run(ServerConnection& connection, const QString& sql) {
    connection.Exec(sql.toUtf8().constData(), {}, {});
}

// The report table is emptied through a function of the owner's: a right to DELETE would also
// let a login LOCK the table in every mode, holding every other desk's report off.
void CreateEmptying(ServerConnection& connection, const QString& reportTable) {
    const ServerResult literal =
        connection.Exec("SELECT quote_literal($1)", {reportTable.toUtf8()}, {});
    Run(connection,
        QStringLiteral(
            "CREATE OR REPLACE FUNCTION \"%1\"(name text) RETURNS void %2 AS $f$ BEGIN IF name "
            "<> %3 OR NOT has_any_column_privilege(session_user, quote_ident(name), 'INSERT') "
            "THEN RAISE insufficient_privilege USING MESSAGE = 'permission denied for table ' "
            "|| name; END IF; PERFORM \"unitselection_lock\"(name); EXECUTE format('DELETE FROM "
            "%I', name); END $f$")
            .arg(DeskGroups::EmptyFunction, ServerSchema::Definer(connection),
                 QString::fromUtf8(PQgetvalue(literal.get(), 0, 0))));
}

// Only the desks' groups may call the program's functions: none is left to PUBLIC, which every
// login of the server is in.
void GrantFunctions(ServerConnection& connection) {
    const ServerResult found = connection.Exec(
        "SELECT p.oid::regprocedure::text FROM pg_proc p WHERE p.pronamespace = "
        "current_schema()::regnamespace AND p.proname LIKE 'unitselection\\_%' ORDER BY 1",
        {}, {});
    const QString groups = QuoteIdentifier(DeskGroups::Registering) + QStringLiteral(", ") +
                           QuoteIdentifier(DeskGroups::Looking);
    for (int row = 0; row < PQntuples(found.get()); ++row) {
        const QString function = QString::fromUtf8(PQgetvalue(found.get(), row, 0));
        Run(connection, QStringLiteral("REVOKE ALL ON FUNCTION %1 FROM PUBLIC").arg(function));
        Run(connection, QStringLiteral("GRANT EXECUTE ON FUNCTION %1 TO %2").arg(function, groups));
    }
}

} // namespace

bool DeskGroups::Grant(ServerConnection& connection, const QList<TableSchema>& tables,
                       const QString& reportTable) {
    if (!ServerSchema::EnsureGroup(connection, Registering) ||
        !ServerSchema::EnsureGroup(connection, Looking))
        return false;
    const QStringList adds{QStringLiteral("SELECT"), QStringLiteral("INSERT")};
    for (const TableSchema& schema : tables) {
        if (!ServerSchema::Exists(connection, schema.tableName))
            continue;
        const bool report = schema.tableName == reportTable;
        ServerSchema::Grant(connection, Registering, schema.tableName, adds);
        ServerSchema::Grant(connection, Looking, schema.tableName,
                            report ? adds : QStringList{QStringLiteral("SELECT")});
    }
    CreateEmptying(connection, reportTable);
    GrantFunctions(connection);
    return true;
}

bool DeskGroups::MayEndSessions(ServerConnection& connection) {
    const ServerResult result = connection.Exec(
        "SELECT r.rolsuper OR pg_has_role(r.oid, 'pg_signal_backend', 'MEMBER') FROM pg_proc p "
        "JOIN pg_roles r ON r.oid = p.proowner WHERE p.oid = "
        "to_regprocedure('unitselection_lock(text)')",
        {}, {});
    return PQntuples(result.get()) == 1 && PQgetvalue(result.get(), 0, 0)[0] == 't';
}

} // namespace db
