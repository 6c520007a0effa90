#include "db/server/DeskGroups.h"

#include "db/Identifier.h"
#include "db/server/ServerCatalog.h"
#include "db/server/ServerConnection.h"
#include "db/server/ServerTable.h"

#include <QStringList>
#include <libpq-fe.h>

namespace db {
namespace {

void Run(ServerConnection& connection, const QString& sql, const QString& table = {}) {
    connection.Exec(sql.toUtf8().constData(), {}, table);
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
            .arg(DeskGroups::EmptyFunction, ServerCatalog::Definer(connection),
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

// Makes a group role (one that cannot log in) when there is none of that name; false, making
// nothing, when it is missing and the connected role may not make roles.
bool EnsureGroup(ServerConnection& connection, const QString& group) {
    const ServerResult found = connection.Exec(
        "SELECT EXISTS (SELECT FROM pg_roles WHERE rolname = $1), EXISTS (SELECT FROM pg_roles "
        "WHERE rolname = current_user AND (rolsuper OR rolcreaterole))",
        {group.toUtf8()}, {});
    if (PQgetvalue(found.get(), 0, 0)[0] == 't')
        return true;
    if (PQgetvalue(found.get(), 0, 1)[0] != 't')
        return false;
    // Another administrator's run may make it meanwhile: the role is there, which is all it takes.
    Run(connection, QStringLiteral("DO $$ BEGIN CREATE ROLE %1 NOLOGIN; EXCEPTION WHEN "
                                   "duplicate_object OR unique_violation THEN NULL; END $$")
                        .arg(QuoteIdentifier(group)));
    return true;
}

// Grants a group rights on a table ("SELECT", "INSERT") in place of those it had: INSERT on the
// fields alone, so that no insert gives the hidden columns a value of its own.
void GrantOn(ServerConnection& connection, const QString& group, const QString& table,
             const QStringList& rights) {
    QStringList whole;
    for (const QString& right : rights)
        if (right != QLatin1String("INSERT"))
            whole << right;
    const QString grantee = QuoteIdentifier(group);
    const QString quoted = QuoteIdentifier(table);
    // Rights that an earlier version granted (DELETE on the report table) go.
    Run(connection, QStringLiteral("REVOKE ALL ON %1 FROM %2").arg(quoted, grantee), table);
    if (!whole.isEmpty())
        Run(connection,
            QStringLiteral("GRANT %1 ON %2 TO %3").arg(whole.join(u", "), quoted, grantee), table);
    if (!rights.contains(QLatin1String("INSERT")))
        return;
    const ServerResult result = connection.Exec(
        "SELECT attname FROM pg_attribute WHERE attrelid = to_regclass($1) AND attnum > 0 AND NOT "
        "attisdropped ORDER BY attnum",
        {quoted.toUtf8()}, table);
    QStringList fields;
    for (int row = 0; row < PQntuples(result.get()); ++row)
        if (const QString column = QString::fromUtf8(PQgetvalue(result.get(), row, 0));
            !ServerTable::Hidden(column))
            fields << QuoteIdentifier(column);
    Run(connection,
        QStringLiteral("GRANT INSERT (%1) ON %2 TO %3").arg(fields.join(u", "), quoted, grantee),
        table);
}

} // namespace

bool DeskGroups::Grant(ServerConnection& connection, const QList<TableSchema>& tables,
                       const QString& reportTable) {
    if (!EnsureGroup(connection, Registering) || !EnsureGroup(connection, Looking))
        return false;
    const QStringList adds{QStringLiteral("SELECT"), QStringLiteral("INSERT")};
    for (const TableSchema& schema : tables) {
        if (!ServerCatalog::Exists(connection, schema.tableName))
            continue;
        const bool report = schema.tableName == reportTable;
        GrantOn(connection, Registering, schema.tableName, adds);
        GrantOn(connection, Looking, schema.tableName,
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
