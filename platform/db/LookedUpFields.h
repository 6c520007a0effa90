#pragma once

#include "db/FieldDef.h"

#include <QList>
#include <QString>
#include <vector>

namespace db {

// The text fields that a run looks up as the operator types (Snapshot::TextIndexOf): a table's
// first read makes their index on its own thread, so that the first key typed does not wait for
// it. Declared before the tables are opened; read by the reads' threads.
class LookedUpFields {
public:
    // A field of a table named by its bare file name ("stdata.db") or its table name ("stdata");
    // once, however often it is declared.
    static void Declare(const QString& table, const QString& field);
    // The columns of those fields among a table's fields, letter case aside.
    static std::vector<int> Columns(const QString& table, const QList<FieldDef>& fields);
};

} // namespace db
