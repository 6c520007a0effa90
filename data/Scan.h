#pragma once

#include "db/TTable.h"

#include <concepts>

namespace data {

// The walk: open the table (nothing if open already), go to its first row and act on every row up
// to the end of the table, with no early stop. The table stays open, as an error leaves it.
template <std::invocable Action> void Walk(db::TTable& table, Action&& onRow) {
    table.Open();
    table.First();
    while (!table.Eof()) {
        onRow();
        table.Next();
    }
}

// The scan, the one way a table is read: the walk, then the table is closed.
template <std::invocable Action> void Scan(db::TTable& table, Action&& onRow) {
    Walk(table, onRow);
    table.Close();
}

} // namespace data
