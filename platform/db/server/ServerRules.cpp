/*
 * Turns rules between table rows into PostgreSQL constraints and reports one line for each rule.
 * Make takes the rules in order and looks for the constraint by name, then for columns that cannot
 * carry it, then for rows that break it, and only when nothing stands in the way does Add alter
 * the table. These questions are asked first because a failed statement aborts the whole
 * PostgreSQL transaction, and with it the rules still to come. The catalog is read anew for each
 * rule, so a constraint made for one rule counts for the next.
 */
#include "db/server/ServerRules.h"

#include "db/Identifier.h"
#include "db/server/ServerConnection.h"

#include <libpq-fe.h>

namespace db {
namespace {

// At most this many breaking rows or values are named; the count tells of the rest.
constexpr int Named = 10;

QString Text(const ServerResult& result, int row, int col) {
    return QString::fromUtf8(PQgetvalue(result.get(), row, col));
}

// The temporary UTF-8 copy lives until Exec returns, so the pointer holds for the whole call.
ServerResult Query(ServerConnection& connection, const QString& sql, const ServerParams& params,
                   const QString& table) {
    return connection.Exec(sql.toUtf8().constData(), params, table);
}

// The server's type of a column; empty when the table has no such column.
QString ColumnType(ServerConnection& connection, const QString& table, const QString& column) {
    // to_regclass parses its text as an SQL name, so the table goes in quoted to keep its case;
    // attname is compared as plain text, so the column goes in unquoted. An unknown table gives
    // NULL, hence no row and an empty type.
    const ServerResult result = Query(
        connection,
        QStringLiteral("SELECT format_type(atttypid, atttypmod) FROM pg_attribute WHERE attrelid "
                       "= to_regclass($1) AND attname = $2 AND attnum > 0 AND NOT attisdropped"),
        {QuoteIdentifier(table).toUtf8(), column.toUtf8()}, table);
    return PQntuples(result.get()) == 0 ? QString() : Text(result, 0, 0);
}

// These are the spellings of format_type, which says integer and not int4. Only numeric can carry
// a precision, as in numeric(10,2), so it is matched by its beginning.
bool Numeric(const QString& type) {
    return type == u"integer" || type == u"smallint" || type == u"bigint" ||
           type == u"double precision" || type == u"real" || type.startsWith(u"numeric");
}

// PostgreSQL keeps constraint names apart for each table only, so the search is tied to the table
// as well as the name.
bool HasConstraint(ServerConnection& connection, const QString& table, const QString& name) {
    const ServerResult result = Query(connection,
                                      QStringLiteral("SELECT EXISTS (SELECT FROM pg_constraint "
                                                     "WHERE conrelid = to_regclass($1) AND conname "
                                                     "= $2)"),
                                      {QuoteIdentifier(table).toUtf8(), name.toUtf8()}, table);
    return PQgetvalue(result.get(), 0, 0)[0] == 't';
}

// Whether one column alone is a unique or primary key of its table.
bool UniqueColumn(ServerConnection& connection, const QString& table, const QString& column) {
    // conkey lists the key's column numbers and counts from 1. The cardinality test leaves out
    // keys of several columns, whose first column alone may repeat.
    const ServerResult result = Query(
        connection,
        QStringLiteral("SELECT EXISTS (SELECT FROM pg_constraint c JOIN pg_attribute a ON "
                       "a.attrelid = c.conrelid AND a.attnum = c.conkey[1] WHERE c.conrelid = "
                       "to_regclass($1) AND c.contype IN ('u', 'p') AND cardinality(c.conkey) = 1 "
                       "AND a.attname = $2)"),
        {QuoteIdentifier(table).toUtf8(), column.toUtf8()}, table);
    return PQgetvalue(result.get(), 0, 0)[0] == 't';
}

QString More(const ServerResult& result, qsizetype shown) {
    // Column 2 of both queries in Breakers is count(*) OVER (), which PostgreSQL computes before
    // LIMIT: with 13 breakers and 10 shown, this gives " and 3 more". With nothing shown there is
    // no row to read the count from.
    const qlonglong all = shown == 0 ? 0 : Text(result, 0, 2).toLongLong();
    return all > shown ? QStringLiteral(" and %1 more").arg(all - shown) : QString();
}

} // namespace

// Make knows a rule made earlier by this name alone, so another pattern would no longer find the
// constraints already on a server. Column code of table units gives units_code_unique.
QString ServerRules::Name(const TableRule& rule) {
    return rule.kind == TableRule::Kind::Unique
               ? QStringLiteral("%1_%2_unique").arg(rule.table, rule.column)
               : QStringLiteral("%1_%2_names_%3").arg(rule.table, rule.column, rule.target);
}

QString ServerRules::Describe(const TableRule& rule) {
    if (rule.kind == TableRule::Kind::Unique)
        return QStringLiteral("%1: one row per %2 (%3)").arg(rule.table, rule.column, Name(rule));
    QString words = QStringLiteral("%1: %2 names a %3 of %4")
                        .arg(rule.table, rule.column, rule.targetColumn, rule.target);
    if (rule.except)
        words += QStringLiteral(" or is %1").arg(*rule.except);
    return words + QStringLiteral(" (%1)").arg(Name(rule));
}

// The tests build on each other: a missing column has an empty type, which must be caught before
// the test for numbers. When this returns empty, both columns of a reference exist with one type,
// so the query in Breakers can compare them.
QString ServerRules::Obstacle(ServerConnection& connection, const TableRule& rule) {
    const QString type = ColumnType(connection, rule.table, rule.column);
    if (type.isEmpty())
        return QStringLiteral("the table has no column %1").arg(rule.column);
    if (!Numeric(type))
        return QStringLiteral("%1 is stored as %2, not as numbers").arg(rule.column, type);
    if (rule.kind == TableRule::Kind::Unique)
        return {};
    const QString targetType = ColumnType(connection, rule.target, rule.targetColumn);
    // The type texts must be equal, precision included: integer against bigint is turned down, and
    // so is numeric(10,2) against numeric(12,2).
    if (targetType != type)
        return QStringLiteral("%1.%2 is stored as %3, %4.%5 as %6")
            .arg(rule.table, rule.column, type, rule.target, rule.targetColumn,
                 targetType.isEmpty() ? QStringLiteral("nothing") : targetType);
    // A foreign key needs a unique key on the column it points to.
    if (!UniqueColumn(connection, rule.target, rule.targetColumn))
        return QStringLiteral("%1 has no rule of one row per %2")
            .arg(rule.target, rule.targetColumn);
    return {};
}

QString ServerRules::Breakers(ServerConnection& connection, const TableRule& rule) {
    const QString table = QuoteIdentifier(rule.table);
    const QString column = QuoteIdentifier(rule.column);
    QStringList named;
    if (rule.kind == TableRule::Kind::Unique) {
        // NULLs are left out because a UNIQUE constraint lets them repeat. The limit counts
        // values, not rows: value 7 in rows 3 and 9 is one entry, "7 in rows 3, 9" after the
        // column's name, which is why entries are joined by semicolons.
        const ServerResult result = Query(
            connection,
            QStringLiteral("SELECT %1::text, string_agg(\"row_order\"::text, ', ' ORDER BY "
                           "\"row_order\"), count(*) OVER () FROM %2 WHERE %1 IS NOT NULL GROUP BY "
                           "%1 HAVING count(*) > 1 ORDER BY %1 LIMIT %3")
                .arg(column, table)
                .arg(Named),
            {}, rule.table);
        for (int row = 0; row < PQntuples(result.get()); ++row)
            named << QStringLiteral("%1 %2 in rows %3")
                         .arg(rule.column, Text(result, row, 0), Text(result, row, 1));
        return named.isEmpty() ? QString() : named.join(u"; ") + More(result, named.size());
    }
    // With an exception of 0 the query skips the rows that hold 0, just as the generated column in
    // Add turns them into NULL. Both places must agree, or the ALTER TABLE would meet rows that
    // were not reported here.
    const QString except =
        rule.except ? QStringLiteral(" AND v.%1 <> %2").arg(column).arg(*rule.except) : QString();
    const ServerResult result = Query(
        connection,
        QStringLiteral("SELECT v.\"row_order\"::text, v.%1::text, count(*) OVER () FROM %2 v WHERE "
                       "v.%1 IS NOT NULL%3 AND NOT EXISTS (SELECT FROM %4 s WHERE s.%5 = v.%1) "
                       "ORDER BY v.\"row_order\" LIMIT %6")
            .arg(column, table, except, QuoteIdentifier(rule.target),
                 QuoteIdentifier(rule.targetColumn))
            .arg(Named),
        {}, rule.table);
    for (int row = 0; row < PQntuples(result.get()); ++row)
        named << QStringLiteral("row %1 (%2 %3)")
                     .arg(Text(result, row, 0), rule.column, Text(result, row, 1));
    return named.isEmpty() ? QString() : named.join(u", ") + More(result, named.size());
}

void ServerRules::Add(ServerConnection& connection, const TableRule& rule) {
    const QString table = QuoteIdentifier(rule.table);
    const QString column = QuoteIdentifier(rule.column);
    const QString name = QuoteIdentifier(Name(rule));
    QString change;
    if (rule.kind == TableRule::Kind::Unique) {
        change = QStringLiteral("ADD CONSTRAINT %1 UNIQUE (%2)").arg(name, column);
    } else {
        QString key = column;
        if (rule.except) {
            // The exception holds no value in the key column, and a key without value names none.
            key = QuoteIdentifier(QStringLiteral("unitselection_") + rule.column);
            // The new column takes the type of the original, and NULLIF empties it where the value
            // equals the exception. The column and its foreign key go into one ALTER TABLE, so
            // neither is made without the other.
            change = QStringLiteral("ADD COLUMN %1 %2 GENERATED ALWAYS AS (NULLIF(%3, %4)) "
                                    "STORED, ")
                         .arg(key, ColumnType(connection, rule.table, rule.column), column)
                         .arg(*rule.except);
        }
        change +=
            QStringLiteral("ADD CONSTRAINT %1 FOREIGN KEY (%2) REFERENCES %3 (%4)")
                .arg(name, key, QuoteIdentifier(rule.target), QuoteIdentifier(rule.targetColumn));
    }
    // The server checks the rows already stored while it adds the constraint; a failure leaves as
    // an exception to the caller that holds the transaction.
    Query(connection, QStringLiteral("ALTER TABLE %1 %2").arg(table, change), {}, rule.table);
    if (rule.refusal.isEmpty())
        return;
    // The window's own words for a row that the rule refuses, read by the desks with the table.
    const ServerResult comment =
        Query(connection,
              QStringLiteral("SELECT format('COMMENT ON CONSTRAINT %I ON %I IS %L', "
                             "$1::text, $2::text, $3::text)"),
              {Name(rule).toUtf8(), rule.table.toUtf8(), rule.refusal.toUtf8()}, rule.table);
    // COMMENT takes no bound parameters, so the server first builds the statement with format,
    // which quotes the names and the text, and the result is run here.
    Query(connection, Text(comment, 0, 0), {}, rule.table);
}

// Order matters: a reference needs its target's unique key, so the rule that makes that key has to
// stand earlier in the list.
QStringList ServerRules::Make(ServerConnection& connection, const QList<TableRule>& rules) {
    QStringList lines;
    for (const TableRule& rule : rules) {
        const QString words = Describe(rule);
        // Only the name is compared, not the constraint's definition. A missing column falls
        // through to Obstacle, which names it.
        if (!ColumnType(connection, rule.table, rule.column).isEmpty() &&
            HasConstraint(connection, rule.table, Name(rule))) {
            lines << words + QStringLiteral(": there already");
        } else if (const QString obstacle = Obstacle(connection, rule); !obstacle.isEmpty()) {
            lines << words +
                         QStringLiteral(": not made, %1; the table works without it").arg(obstacle);
        } else if (const QString breakers = Breakers(connection, rule); !breakers.isEmpty()) {
            lines << words + QStringLiteral(": not made, rows break it (by row_order): %1; the "
                                            "table works without it")
                                 .arg(breakers);
        } else {
            Add(connection, rule);
            lines << words + QStringLiteral(": made");
        }
    }
    return lines;
}

} // namespace db
