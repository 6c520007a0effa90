#pragma once

#include <QString>
#include <optional>

namespace db {

// A rule that the windows keep between the tables' rows, for a storage that can keep it itself
// (ServerRules): the values of a column unique in its table, or a column that names a row of
// another table by that table's unique column. A value that the rule lets through (a selection
// row of no student found) and the window's own message for a row it refuses go with it.
struct TableRule {
    enum class Kind { Unique, Reference };
    Kind kind = Kind::Unique;
    QString table;
    QString column;
    QString target;       // a reference's table
    QString targetColumn; // and its unique column
    std::optional<qint64> except;
    QString refusal;
};

} // namespace db
