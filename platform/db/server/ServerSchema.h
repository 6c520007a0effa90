#pragma once

#include "db/TableSchema.h"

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
    // Makes the tables inside the connection's transaction, in the first schema of the search
    // path; refuses, and makes none, when any of them exists already.
    static void CreateIn(ServerConnection& connection, const QList<TableSchema>& tables);
    // The same in a transaction of its own, with the desks' group roles granted their rights
    // (DeskGroups; reportTable is the table that every report empties): whether the groups were
    // made and granted.
    static bool Create(ServerConnection& connection, const QList<TableSchema>& tables,
                       const QString& reportTable);
    // Removes the tables and their change rows, inside the connection's transaction.
    static void DropIn(ServerConnection& connection, const QStringList& tableNames);
    // Whether a table of this name exists (as the search path finds it).
    static bool Exists(ServerConnection& connection, const QString& tableName);
    // Makes a group role (one that cannot log in) when there is none of that name; false, making
    // nothing, when it is missing and the connected role may not make roles.
    static bool EnsureGroup(ServerConnection& connection, const QString& group);
    // Grants a group rights on a table ("SELECT", "INSERT", "DELETE"): INSERT on the fields
    // alone, so that no insert gives the hidden columns a value of its own.
    static void Grant(ServerConnection& connection, const QString& group, const QString& table,
                      const QStringList& rights);
    // The server's type for a field.
    static QString Declaration(const FieldDef& field);

private:
    // The table of the writes' tokens and its functions (ServerConnection::BeginWrite).
    static void CreateWriteTokens(ServerConnection& connection, const QString& definer);
};

} // namespace db
