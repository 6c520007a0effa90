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
    // Makes the tables in one transaction, in the first schema of the search path; refuses, and
    // makes none, when any of them exists already.
    static void Create(ServerConnection& connection, const QList<TableSchema>& tables);
    // The same inside the transaction that the connection is in.
    static void CreateIn(ServerConnection& connection, const QList<TableSchema>& tables);
    // Removes the tables and their change rows, inside the connection's transaction.
    static void DropIn(ServerConnection& connection, const QStringList& tableNames);
    // Whether a table of this name exists (as the search path finds it).
    static bool Exists(ServerConnection& connection, const QString& tableName);
    // The server's type for a field.
    static QString Declaration(const FieldDef& field);

private:
    // The table of the writes' tokens and its functions (ServerConnection::BeginWrite).
    static void CreateWriteTokens(ServerConnection& connection, const QString& definer);
};

} // namespace db
