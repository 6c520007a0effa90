#include "db/server/ServerSchema.h"

#include "db/EngineError.h"
#include "db/Identifier.h"
#include "db/server/DeskGroups.h"
#include "db/server/ServerConnection.h"
#include "db/server/ServerRules.h"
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

ServerSchema::Made ServerSchema::Create(ServerConnection& connection,
                                        const QList<TableSchema>& tables,
                                        const QString& reportTable, const QList<TableRule>& rules) {
    connection.Begin({});
    try {
        CreateIn(connection, tables);
        Made made;
        made.rules = ServerRules::Make(connection, rules);
        made.granted = DeskGroups::Grant(connection, tables, reportTable);
        connection.Commit({});
        return made;
    } catch (...) {
        connection.Rollback();
        throw;
    }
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

QString ServerSchema::IdleBound() {
    // The administrator's role may change the change table; the desks' groups only read it.
    return QStringLiteral(
               "IF NOT has_table_privilege(session_user, '%1', 'UPDATE') AND (SELECT "
               "s.setting::bigint NOT BETWEEN 1 AND 10000 FROM pg_settings s WHERE s.name = "
               "'idle_in_transaction_session_timeout') THEN PERFORM "
               "set_config('idle_in_transaction_session_timeout', '10s', true); END "
               "IF;")
        .arg(QuoteIdentifier(ServerTable::ChangeTable));
}

void ServerSchema::CreateWriteTokens(ServerConnection& connection, const QString& definer) {
    const QString tokens = QuoteIdentifier(ServerTable::WriteTable);
    // One row a write, stored by the write's own transaction, so that a desk whose COMMIT went
    // unanswered can tell, on whichever server answers next, whether it was stored. The table is
    // replicated with the rest. Each login's tokens are its own: no other login's token, forged or
    // not, meets them. A desk removes its last write's row with its next write, and every write
    // removes the rows left for a day (by desks that ended).
    Run(connection, QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (\"token\" text NOT NULL, "
                                   "\"stored_by\" text NOT NULL DEFAULT session_user, "
                                   "\"stored_at\" timestamptz NOT NULL DEFAULT now(), PRIMARY KEY "
                                   "(\"stored_by\", \"token\"))")
                        .arg(tokens));
    Run(connection,
        QStringLiteral("CREATE OR REPLACE FUNCTION \"unitselection_write\"(new_token text, "
                       "done_token text) RETURNS void %1 AS $f$ BEGIN INSERT INTO %2 (\"token\") "
                       "VALUES (new_token); DELETE FROM %2 WHERE (\"stored_by\" = session_user "
                       "AND \"token\" = done_token) OR \"stored_at\" < now() - interval '1 day'; "
                       "END $f$")
            .arg(definer, tokens));
    // Whether a write was stored. The token goes in: where the write's transaction still runs, the
    // insert waits for its end, so that it can never commit after the answer. Either way the row
    // goes: the answer is given once.
    Run(connection,
        QStringLiteral("CREATE OR REPLACE FUNCTION \"unitselection_stored\"(lost_token text) "
                       "RETURNS boolean %1 AS $f$ DECLARE fresh boolean; BEGIN INSERT INTO %2 "
                       "(\"token\") VALUES (lost_token) ON CONFLICT DO NOTHING; fresh := FOUND; "
                       "DELETE FROM %2 WHERE \"stored_by\" = session_user AND \"token\" = "
                       "lost_token; RETURN NOT fresh; END $f$")
            .arg(definer, tokens));
}

void ServerSchema::CreateLock(ServerConnection& connection, const QString& definer) {
    const QString changes = QuoteIdentifier(ServerTable::ChangeTable);
    // The sessions that hold a write lock (of any table) but the waiting one.
    const QString holders =
        QStringLiteral("FROM pg_locks l JOIN pg_stat_activity a ON a.pid = l.pid WHERE l.locktype "
                       "= 'relation' AND l.relation = '%1'::regclass AND l.mode = 'RowShareLock' "
                       "AND l.granted AND l.pid <> pg_backend_pid()")
            .arg(changes);
    // A write that spans several steps holds the table's change row: inserts wait for it. A desk
    // that waits past its lock timeout is told how long the other desk's write has run. A desk's
    // login that has held it far longer than any desk's write takes (a statement of 30 s, a
    // transaction of 5 minutes: a desk's own ends within its deadline) is ended, where the
    // owner may end sessions, so that no login keeps the other desks out by turning its own
    // limits off.
    Run(connection,
        QStringLiteral(
            "CREATE OR REPLACE FUNCTION \"unitselection_lock\"(name text) RETURNS void %1 AS $f$ "
            "DECLARE held bigint; BEGIN IF NOT has_any_column_privilege(session_user, "
            "quote_ident(name), 'INSERT') THEN RAISE insufficient_privilege USING MESSAGE = "
            "'permission denied for table ' || name; END IF; %3 BEGIN PERFORM 1 FROM %2 WHERE "
            "\"table_name\" = name FOR UPDATE; EXCEPTION WHEN lock_not_available THEN SELECT "
            "extract(epoch FROM clock_timestamp() - min(a.xact_start))::bigint INTO held %4; "
            "BEGIN PERFORM pg_terminate_backend(a.pid) %4 AND a.usename IS NOT NULL AND NOT "
            "has_table_privilege(a.usename, '%2', 'UPDATE') AND (a.state_change < "
            "clock_timestamp() - interval '30 s' OR a.xact_start < clock_timestamp() - interval "
            "'5 min'); EXCEPTION WHEN insufficient_privilege THEN NULL; END; RAISE "
            "lock_not_available USING MESSAGE = 'another desk is storing into table ' || name, "
            "DETAIL = CASE WHEN held IS NULL THEN 'held for a time not known' ELSE 'held for ' || "
            "greatest(held, 0) || ' s' END; END; END $f$")
            .arg(definer, changes, IdleBound(), holders));
}

void ServerSchema::CreateShared(ServerConnection& connection) {
    const QString definer = Definer(connection);
    const QString changes = QuoteIdentifier(ServerTable::ChangeTable);
    Run(connection, QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (\"table_name\" text PRIMARY "
                                   "KEY, \"generation\" bigint NOT NULL)")
                        .arg(changes));
    Run(connection, QStringLiteral("GRANT SELECT ON %1 TO PUBLIC").arg(changes));
    CreateLock(connection, definer);
    // Every insert, by any program, first takes that row's lock: rows are numbered in the order
    // in which they are committed, so a reader that holds the rows up to a number misses none.
    Run(connection,
        QStringLiteral("CREATE OR REPLACE FUNCTION \"unitselection_insert_turn\"() RETURNS "
                       "trigger %1 AS $f$ BEGIN PERFORM \"unitselection_lock\"(TG_TABLE_NAME); "
                       "RETURN NULL; END $f$")
            .arg(definer));
    // Rows changed or deleted by any means: readers read the whole table again.
    Run(connection,
        QStringLiteral("CREATE OR REPLACE FUNCTION \"unitselection_rows_changed\"() RETURNS "
                       "trigger %1 AS $f$ BEGIN UPDATE %2 SET \"generation\" = "
                       "\"generation\" + 1 WHERE \"table_name\" = TG_TABLE_NAME; RETURN NULL; "
                       "END $f$")
            .arg(definer, changes));
    CreateWriteTokens(connection, definer);
}

void ServerSchema::CreateTriggers(ServerConnection& connection, const QString& tableName) {
    const QString table = QuoteIdentifier(tableName);
    Run(connection,
        QStringLiteral("CREATE OR REPLACE TRIGGER %1 BEFORE INSERT ON %2 FOR EACH STATEMENT "
                       "EXECUTE FUNCTION \"unitselection_insert_turn\"()")
            .arg(QuoteIdentifier(tableName + QStringLiteral("_insert_turn")), table),
        tableName);
    Run(connection,
        QStringLiteral("CREATE OR REPLACE TRIGGER %1 AFTER UPDATE OR DELETE OR TRUNCATE ON %2 FOR "
                       "EACH STATEMENT EXECUTE FUNCTION \"unitselection_rows_changed\"()")
            .arg(QuoteIdentifier(tableName + QStringLiteral("_rows_changed")), table),
        tableName);
}

void ServerSchema::CreateTable(ServerConnection& connection, const TableSchema& t) {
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
    Run(connection,
        QStringLiteral("CREATE TABLE %1 (%2)")
            .arg(QuoteIdentifier(t.tableName), columns.join(u", ")),
        t.tableName);
    CreateTriggers(connection, t.tableName);
    // A generation that starts anywhere: a table made again is never taken for the old one.
    connection.Exec(QStringLiteral("INSERT INTO %1 (\"table_name\", \"generation\") VALUES ($1, "
                                   "(random() * 1e15)::bigint) ON CONFLICT (\"table_name\") DO "
                                   "UPDATE SET \"generation\" = EXCLUDED.\"generation\"")
                        .arg(QuoteIdentifier(ServerTable::ChangeTable))
                        .toUtf8()
                        .constData(),
                    {t.tableName.toUtf8()}, t.tableName);
}

void ServerSchema::CreateIn(ServerConnection& connection, const QList<TableSchema>& tables) {
    for (const TableSchema& t : tables)
        if (Exists(connection, t.tableName))
            throw EngineError::Make(
                {QStringLiteral("The table exists already on the database server; it is not "
                                "overwritten. A database made by an earlier version is brought "
                                "up to date with: tabletool upgrade URL"),
                 QStringLiteral("Table: %1").arg(t.tableName)});
    CreateShared(connection);
    for (const TableSchema& t : tables)
        CreateTable(connection, t);
}

QStringList ServerSchema::UpgradeTable(ServerConnection& connection, const TableSchema& t) {
    if (!Exists(connection, t.tableName)) {
        CreateTable(connection, t);
        return {QStringLiteral("%1: made (it was missing)").arg(t.tableName)};
    }
    QStringList lines;
    const QString table = QuoteIdentifier(t.tableName);
    const ServerResult found = connection.Exec(
        "SELECT count(*) FROM pg_attribute WHERE attrelid = to_regclass($1) AND attname IN "
        "('stored_by', 'stored_at') AND NOT attisdropped",
        {table.toUtf8()}, t.tableName);
    if (QByteArray(PQgetvalue(found.get(), 0, 0)) != "2") {
        // The old rows are stamped with the administrator and the time of the change.
        Run(connection,
            QStringLiteral("ALTER TABLE %1 ADD COLUMN IF NOT EXISTS %2 text NOT NULL DEFAULT "
                           "session_user, ADD COLUMN IF NOT EXISTS %3 timestamptz NOT NULL "
                           "DEFAULT now()")
                .arg(table, QuoteIdentifier(ServerTable::StoredByColumn),
                     QuoteIdentifier(ServerTable::StoredAtColumn)),
            t.tableName);
        lines << QStringLiteral("%1: columns stored_by and stored_at added").arg(t.tableName);
    }
    CreateTriggers(connection, t.tableName);
    connection.Exec(QStringLiteral("INSERT INTO %1 (\"table_name\", \"generation\") VALUES ($1, "
                                   "(random() * 1e15)::bigint) ON CONFLICT DO NOTHING")
                        .arg(QuoteIdentifier(ServerTable::ChangeTable))
                        .toUtf8()
                        .constData(),
                    {t.tableName.toUtf8()}, t.tableName);
    return lines;
}

QStringList ServerSchema::Upgrade(ServerConnection& connection, const QList<TableSchema>& tables,
                                  const QString& reportTable, const QList<TableRule>& rules) {
    connection.Begin({});
    try {
        const QString tokens = QuoteIdentifier(ServerTable::WriteTable);
        QStringList lines;
        // The tokens of a version that kept them for every login together: each login's own now.
        if (Exists(connection, ServerTable::WriteTable) &&
            !PQntuples(connection
                           .Exec("SELECT FROM pg_attribute WHERE attrelid = to_regclass($1) AND "
                                 "attname = 'stored_by' AND NOT attisdropped",
                                 {tokens.toUtf8()}, {})
                           .get())) {
            Run(connection, QStringLiteral("DROP TABLE %1").arg(tokens));
            lines << QStringLiteral("write tokens: kept for each login apart");
        }
        CreateShared(connection);
        lines << QStringLiteral("functions: made or replaced (locks bounded, tokens kept apart)");
        for (const TableSchema& t : tables)
            lines << UpgradeTable(connection, t);
        lines << ServerRules::Make(connection, rules);
        const bool granted = DeskGroups::Grant(connection, tables, reportTable);
        const ServerResult old = connection.Exec(
            QStringLiteral("DELETE FROM %1 WHERE \"stored_at\" < now() - interval '1 day'")
                .arg(tokens)
                .toUtf8()
                .constData(),
            {}, {});
        lines << QStringLiteral("write tokens: %1 older than a day removed")
                     .arg(QString::fromLatin1(PQcmdTuples(old.get())));
        connection.Commit({});
        lines << (granted ? QStringLiteral("rights: granted afresh")
                          : QStringLiteral("rights: not granted, this role may not make roles"));
        return lines;
    } catch (...) {
        connection.Rollback();
        throw;
    }
}

} // namespace db
