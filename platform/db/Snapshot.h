#pragma once

#include "db/Value.h"

#include <deque>

namespace db {

// The rows of one table file as last read, shared by every component on that file. Rows are only
// ever appended; a reader that noted the row count when its scan began keeps a consistent view.
class Snapshot {
public:
    explicit Snapshot(int columns) : columns_(columns) {}

    int Columns() const { return columns_; }
    qsizetype Rows() const { return rows_; }
    const Value& At(qsizetype row, int column) const {
        return cells_[static_cast<std::size_t>(row * columns_ + column)];
    }

    void Add(Value value) { cells_.push_back(std::move(value)); }
    void EndRow() { ++rows_; }

private:
    int columns_;
    qsizetype rows_ = 0;
    std::deque<Value> cells_;
};

} // namespace db
