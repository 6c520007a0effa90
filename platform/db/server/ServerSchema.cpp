#include "db/server/ServerSchema.h"

#include "db/EngineError.h"
#include "db/Identifier.h"
#include "db/server/DeskGroups.h"
#include "db/server/ServerConnection.h"
#include "db/server/ServerTable.h"

#include <QStringList>
#include <libpq-fe.h>

namespace db {
namespace {

void Run(ServerConnection& connection, const QString& sql, const QString& table = {}) {
    connection.Exec(sql.toUtf8().constData(), {}, table);
}

} // namespace

QString ServerSchema::Declaration(const FieldDef& field) {
    // REAL is a double in a table file; on the server REAL would be single precision.
    return field.type == FieldDef::Type::Real ? QStringLiteral("double precision")
                                              : field.Declaration();
}

bool ServerSchema::Exists(ServerConnection& connection, const QString& tableName) {
    const ServerResult result = connection.Exec("SELECT to_regclass($1) IS NOT NULL",
                                                {QuoteIdentifier(tableName).toUtf8()}, tableName);
    return PQgetvalue(result.get(), 0, 0)[0] == 't';
}

bool ServerSchema::Create(ServerConnection& connection, const QList<TableSchema>& tables,
                          const QString& reportTable) {
    connection.Begin({});
    try {
        CreateIn(connection, tables);
        const bool granted = DeskGroups::Grant(connection, tables, reportTable);
        connection.Commit({});
        return granted;
    } catch (...) {
        connection.Rollback();
        throw;
    }
}

bool ServerSchema::EnsureGroup(ServerConnection& connection, const QString& group) {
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

void ServerSchema::Grant(ServerConnection& connection, const QString& group, const QString& table,
                         const QStringList& rights) {
    QStringList whole;
    for (const QString& right : rights)
        if (right != QLatin1String("INSERT"))
            whole << right;
    const QString grantee = QuoteIdentifier(group);
    const QString quoted = QuoteIdentifier(table);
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

void ServerSchema::DropIn(ServerConnection& connection, const QStringList& tableNames) {
    for (const QString& name : tableNames) {
        Run(connection, QStringLiteral("DROP TABLE IF EXISTS %1").arg(QuoteIdentifier(name)), name);
        connection.Exec(QStringLiteral("DELETE FROM %1 WHERE \"table_name\" = $1")
                            .arg(QuoteIdentifier(ServerTable::ChangeTable))
                            .toUtf8()
                            .constData(),
                        {name.toUtf8()}, name);
    }
}

void ServerSchema::CreateWriteTokens(ServerConnection& connection, const QString& definer) {
    const QString tokens = QuoteIdentifier(ServerTable::WriteTable);
    // One row a write, stored by the write's own transaction, so that a desk whose COMMIT went
    // unanswered can tell, on whichever server answers next, whether it was stored. The table is
    // replicated with the rest; a desk removes its last write's row with its next write.
    Run(connection, QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (\"token\" text PRIMARY KEY, "
                                   "\"stored_at\" timestamptz NOT NULL DEFAULT now())")
                        .arg(tokens));
    Run(connection,
        QStringLiteral("CREATE OR REPLACE FUNCTION \"unitselection_write\"(new_token text, "
                       "done_token text) RETURNS void %1 AS $f$ BEGIN INSERT INTO %2 (\"token\") "
                       "VALUES (new_token); IF done_token IS NOT NULL THEN DELETE FROM %2 WHERE "
                       "\"token\" = done_token; END IF; END $f$")
            .arg(definer, tokens));
    // Whether a write was stored. The token goes in: where the write's transaction still runs, the
    // insert waits for its end, so that it can never commit after the answer. Either way the row
    // goes: the answer is given once.
    Run(connection,
        QStringLiteral("CREATE OR REPLACE FUNCTION \"unitselection_stored\"(lost_token text) "
                       "RETURNS boolean %1 AS $f$ DECLARE fresh boolean; BEGIN INSERT INTO %2 "
                       "(\"token\") VALUES (lost_token) ON CONFLICT DO NOTHING; fresh := FOUND; "
                       "DELETE FROM %2 WHERE \"token\" = lost_token; RETURN NOT fresh; END $f$")
            .arg(definer, tokens));
}

void ServerSchema::CreateIn(ServerConnection& connection, const QList<TableSchema>& tables) {
    {
        for (const TableSchema& t : tables)
            if (Exists(connection, t.tableName))
                throw EngineError::Make(
                    {QStringLiteral("The table exists already on the database server; it is not "
                                    "overwritten."),
                     QStringLiteral("Table: %1").arg(t.tableName)});
        const ServerResult schemaResult = connection.Exec("SELECT current_schema()", {}, {});
        if (PQgetisnull(schemaResult.get(), 0, 0))
            throw EngineError::Make({QStringLiteral("The database has no schema to make the tables "
                                                    "in: its search path names none.")});
        const QString schema =
            QuoteIdentifier(QString::fromUtf8(PQgetvalue(schemaResult.get(), 0, 0)));
        const QString changes = QuoteIdentifier(ServerTable::ChangeTable);
        // The functions run with their owner's rights, so that a desk needs no right on the change
        // table beyond reading it; a fixed search path keeps them from finding other objects.
        const QString definer =
            QStringLiteral("LANGUAGE plpgsql SECURITY DEFINER SET search_path = %1, pg_temp")
                .arg(schema);
        Run(connection, QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (\"table_name\" text PRIMARY "
                                       "KEY, \"generation\" bigint NOT NULL)")
                            .arg(changes));
        Run(connection, QStringLiteral("GRANT SELECT ON %1 TO PUBLIC").arg(changes));
        // A write that spans several steps holds the table's change row: inserts wait for it.
        Run(connection,
            QStringLiteral("CREATE OR REPLACE FUNCTION \"unitselection_lock\"(name text) RETURNS "
                           "void %1 AS $f$ BEGIN IF NOT has_any_column_privilege(session_user, "
                           "quote_ident(name), 'INSERT') THEN RAISE insufficient_privilege USING "
                           "MESSAGE = 'permission denied for table ' || name; END IF; PERFORM 1 "
                           "FROM %2 WHERE \"table_name\" = name FOR UPDATE; END $f$")
                .arg(definer, changes));
        // Every insert, by any program, first takes that row's lock: rows are numbered in the order
        // in which they are committed, so a reader that holds the rows up to a number misses none.
        Run(connection,
            QStringLiteral("CREATE OR REPLACE FUNCTION \"unitselection_insert_turn\"() RETURNS "
                           "trigger %1 AS $f$ BEGIN PERFORM 1 FROM %2 WHERE \"table_name\" = "
                           "TG_TABLE_NAME FOR UPDATE; RETURN NULL; END $f$")
                .arg(definer, changes));
        // Rows changed or deleted by any means: readers read the whole table again.
        Run(connection,
            QStringLiteral("CREATE OR REPLACE FUNCTION \"unitselection_rows_changed\"() RETURNS "
                           "trigger %1 AS $f$ BEGIN UPDATE %2 SET \"generation\" = "
                           "\"generation\" + 1 WHERE \"table_name\" = TG_TABLE_NAME; RETURN NULL; "
                           "END $f$")
                .arg(definer, changes));
        CreateWriteTokens(connection, definer);
        for (const TableSchema& t : tables) {
            const QString table = QuoteIdentifier(t.tableName);
            QStringList columns;
            for (const FieldDef& f : t.fields)
                columns << QuoteIdentifier(f.name) + u' ' + Declaration(f);
            columns << QuoteIdentifier(ServerTable::OrderColumn) +
                           QStringLiteral(" bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY");
            // The login that stored the row (not a group it acts as) and its transaction's time.
            columns << QuoteIdentifier(ServerTable::StoredByColumn) +
                           QStringLiteral(" text NOT NULL DEFAULT session_user");
            columns << QuoteIdentifier(ServerTable::StoredAtColumn) +
                           QStringLiteral(" timestamptz NOT NULL DEFAULT now()");
            if (t.keyFieldCount > 0) {
                QStringList key;
                for (int i = 0; i < t.keyFieldCount && i < t.fields.size(); ++i)
                    key << QuoteIdentifier(t.fields[i].name);
                columns << QStringLiteral("UNIQUE (%1)").arg(key.join(u", "));
            }
            Run(connection, QStringLiteral("CREATE TABLE %1 (%2)").arg(table, columns.join(u", ")),
                t.tableName);
            Run(connection,
                QStringLiteral("CREATE TRIGGER %1 BEFORE INSERT ON %2 FOR EACH STATEMENT EXECUTE "
                               "FUNCTION \"unitselection_insert_turn\"()")
                    .arg(QuoteIdentifier(t.tableName + QStringLiteral("_insert_turn")), table),
                t.tableName);
            Run(connection,
                QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE OR DELETE OR TRUNCATE ON %2 FOR "
                               "EACH STATEMENT EXECUTE FUNCTION \"unitselection_rows_changed\"()")
                    .arg(QuoteIdentifier(t.tableName + QStringLiteral("_rows_changed")), table),
                t.tableName);
            // A generation that starts anywhere: a table made again is never taken for the old one.
            connection.Exec(
                QStringLiteral("INSERT INTO %1 (\"table_name\", \"generation\") VALUES ($1, "
                               "(random() * 1e15)::bigint) ON CONFLICT (\"table_name\") DO UPDATE "
                               "SET \"generation\" = EXCLUDED.\"generation\"")
                    .arg(changes)
                    .toUtf8()
                    .constData(),
                {t.tableName.toUtf8()}, t.tableName);
        }
    }
}

} // namespace db
