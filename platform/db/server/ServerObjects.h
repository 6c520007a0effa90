#pragma once

#include <QString>

namespace db {

// Names of the server objects that the program's tables rely on: the tables, their reads and
// their schema name them from here.
struct ServerObjects {
    // Each table's hidden ordering column, so that table order is the order of insertion.
    static inline const QString OrderColumn = QStringLiteral("row_order");
    // One row a table, whose generation moves when rows are changed or deleted.
    static inline const QString ChangeTable = QStringLiteral("unitselection_changes");
    // The tokens of the writes: a write's own transaction stores its row.
    static inline const QString WriteTable = QStringLiteral("unitselection_writes");
    // Who stored each row and when, filled by the server's defaults for every program's insert;
    // hidden like the ordering column, and absent from tables made before they were added.
    static inline const QString StoredByColumn = QStringLiteral("stored_by");
    static inline const QString StoredAtColumn = QStringLiteral("stored_at");
};

} // namespace db
