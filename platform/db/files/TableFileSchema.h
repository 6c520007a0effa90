#pragma once

#include "db/TableSchema.h"

#include <QList>
#include <QString>
#include <utility>

namespace db {

// New table files made to a layout.
class TableFileSchema {
public:
    // Writes a new table file with the layout and no rows; refuses to overwrite an existing file.
    static void Create(const TableSchema& schema, const QString& path);
    // Writes one new table file a layout, each under its file name in the folder; refuses, making
    // none, when any of them exists already.
    static void CreateAll(const QString& folder,
                          const QList<std::pair<QString, TableSchema>>& files);
    // The CREATE TABLE statement of the layout, names quoted as identifiers.
    static QString CreateStatement(const TableSchema& schema);
    // Raises the refusal when a file is at the path.
    static void RefuseExisting(const QString& path);
};

} // namespace db
