#pragma once

#include "db/FieldDef.h"

#include <QList>
#include <QString>

namespace db {

// The layout of a table file: the table's name (the file's base name), its fields, and how many of
// the leading fields form the primary key (0: rows keep the order in which they were added).
struct TableSchema {
    QString tableName;
    QList<FieldDef> fields;
    int keyFieldCount = 0;

    // Writes a new table file with this layout and no rows; refuses to overwrite an existing file.
    void CreateFile(const QString& path) const;
    // The CREATE TABLE statement of the layout, names quoted as identifiers.
    QString CreateStatement() const;
};

} // namespace db
