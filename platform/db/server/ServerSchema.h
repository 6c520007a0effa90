#pragma once

#include "db/TableRule.h"
#include "db/TableSchema.h"
#include "db/server/ServerCatalog.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace db {

class ServerConnection;

// The program's tables on a PostgreSQL server: each with the fields of its layout and the hidden
// ordering column, and the objects they share (the change table, the lock function and the
// triggers that keep the change table true for every program that writes).
class ServerSchema {
public:
    // What Create made beside the tables: whether the groups were made and granted, and a line
    // for each rule.
    struct Made {
        bool granted = false;
        QStringList rules;
    };

    // Makes the tables inside the connection's transaction, in the first schema of the search
    // path; refuses, and makes none, when any of them exists already.
    static void CreateIn(ServerConnection& connection, const QList<TableSchema>& tables);
    // The same in a transaction of its own, with the rules between the rows made server
    // constraints (ServerRules) and the desks' group roles granted their rights (DeskGroups;
    // reportTable is the table that every report empties).
    static Made Create(ServerConnection& connection, const QList<TableSchema>& tables,
                       const QString& reportTable, const QList<TableRule>& rules);
    // Brings the tables that an earlier version made up to this one, in a transaction of its
    // own: the shared objects and functions replaced, missing tables and hidden columns added,
    // the rules made where the rows keep them, the groups' rights granted afresh, old write tokens
    // removed. A line for each thing done.
    static QStringList Upgrade(ServerConnection& connection, const QList<TableSchema>& tables,
                               const QString& reportTable, const QList<TableRule>& rules);
    // Removes the tables and their change rows, inside the connection's transaction.
    static void DropIn(ServerConnection& connection, const QStringList& tableNames);
    // Whether a table of this name exists (as the search path finds it).
    static bool Exists(ServerConnection& connection, const QString& tableName) {
        return ServerCatalog::Exists(connection, tableName);
    }
    // The server's type for a field.
    static QString Declaration(const FieldDef& field);
    // How the program's functions run (ServerCatalog::Definer).
    static QString Definer(ServerConnection& connection) {
        return ServerCatalog::Definer(connection);
    }

private:
    // The statement, inside a function, that bounds how long a desk's login may leave a
    // transaction that holds a table's write lock idle: the server ends it then, so that no lock
    // of a desk outlives its work. The administrator's own tools are not bounded.
    static QString IdleBound();
    // The change table and the functions that every table's write uses, made or replaced.
    static void CreateShared(ServerConnection& connection);
    // The function that takes a table's write lock (unitselection_lock).
    static void CreateLock(ServerConnection& connection, const QString& definer);
    // The table of the writes' tokens and its functions (ServerConnection::BeginWrite).
    static void CreateWriteTokens(ServerConnection& connection, const QString& definer);
    static void CreateTable(ServerConnection& connection, const TableSchema& table);
    // The table's triggers and its change row, made or replaced.
    static void CreateTriggers(ServerConnection& connection, const QString& tableName);
    // Adds what an earlier version's table lacks; a line for each thing added.
    static QStringList UpgradeTable(ServerConnection& connection, const TableSchema& table);
};

} // namespace db
