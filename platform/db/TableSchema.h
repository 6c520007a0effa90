#pragma once

#include "db/FieldDef.h"

#include <QList>
#include <QString>

namespace db {

// The layout of a table: its name (a table file's base name), its fields, and how many of the
// leading fields form the primary key (0: rows keep the order in which they were added). Each
// storage makes tables to it (TableFileSchema, ServerSchema).
struct TableSchema {
    QString tableName;
    QList<FieldDef> fields;
    int keyFieldCount = 0;
};

} // namespace db
