#pragma once

#include "db/OwningThread.h"
#include "db/SnapshotColumn.h"
#include "db/TextIndex.h"
#include "db/Value.h"

#include <atomic>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace db {

// The rows of one table file as last read, shared by every component on that file, stored column
// by column. Rows are only ever appended; a reader that noted the row count when its scan began
// keeps a consistent view, and reads each field through the snapshot, which may move its cells
// when it grows (texts never move).
class Snapshot {
public:
    explicit Snapshot(int columns) : columns_(static_cast<std::size_t>(columns)) {}
    ~Snapshot();
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;

    int Columns() const { return static_cast<int>(columns_.size()); }
    qsizetype Rows() const { return rows_; }
    Value At(qsizetype row, int column) const {
        return columns_[static_cast<std::size_t>(column)].At(row);
    }

    // Loading: the number of rows coming, if known; then each column gets its value of the row,
    // and the row is ended.
    void Reserve(qsizetype rows) {
        for (SnapshotColumn& column : columns_)
            column.Reserve(static_cast<std::size_t>(rows));
    }
    SnapshotColumn& Column(int column) { return columns_[static_cast<std::size_t>(column)]; }
    const SnapshotColumn& Column(int column) const {
        return columns_[static_cast<std::size_t>(column)];
    }
    void EndRow() { ++rows_; }
    void EndLoad();

    // After the load: a row appended to the table, one value per column.
    template <typename Row> void Append(const Row& row) {
        FinishTextIndexes();
        for (std::size_t c = 0; c < columns_.size(); ++c)
            columns_[c].Append(row[static_cast<qsizetype>(c)]);
        ++rows_;
    }

    // The column's rows ordered for look-ups by name, made at the first call, and made again
    // once many rows have been appended since (the rows after it are the caller's to pass). Only
    // for a column marked as looked up (WantTextIndex), and none for a table of fewer rows than
    // IndexFrom says, whose rows are quicker passed one by one than the index's memory is worth;
    // none either while the thread of a first read's indexes is still making them.
    std::shared_ptr<const TextIndex> TextIndexOf(int column) const;
    // The fewest rows a table's columns are indexed for (tests index every table with 0); the
    // number before.
    static qsizetype IndexFrom(qsizetype rows) { return std::exchange(IndexedFrom(), rows); }
    // Makes it now.
    void MakeTextIndex(int column) const;
    // A column that will be looked up as the operator types, marked by the read that loads it:
    // once the rows of a first read are handed over (StartTextIndexes) its index is made on a
    // thread of its own, which only reads the rows, so that neither the first scan nor the first
    // look-up waits for all of it. Whatever changes the snapshot waits for that thread first; a
    // look-up meanwhile finds no index (TextIndexOf) and passes the rows one by one, rather than
    // wait for a thread that runs after the window's.
    void WantTextIndex(int column) {
        lookedUp_.resize(columns_.size());
        lookedUp_[static_cast<std::size_t>(column)] = true;
        wanted_.push_back(column);
    }
    void StartTextIndexes();

    // The memory the snapshot holds, in bytes.
    std::size_t Bytes() const;

    // The calling thread takes the snapshot over, once the thread that read it has ended.
    void Adopt() noexcept {
        for (SnapshotColumn& column : columns_)
            column.Adopt();
    }
    // The hand-over of a read in the background: joins the thread that reads into `rows`, from the
    // thread that started it (`starter`, asserted in debug builds), which then takes the rows
    // over, also rows it will only free. Nothing once the thread has been joined.
    static void JoinReader(std::thread& reader, const OwningThread& starter,
                           const std::shared_ptr<Snapshot>& rows);

private:
    static qsizetype& IndexedFrom() {
        // A pass over 100 000 last names takes 0.4 ms, well within a frame.
        static qsizetype rows = 250'000;
        return rows;
    }
    void FinishTextIndexes() const {
        if (indexer_.joinable())
            indexer_.join();
    }

    std::vector<SnapshotColumn> columns_;
    qsizetype rows_ = 0;
    // By column, once made; written by the indexer while it runs, and by nobody else meanwhile.
    mutable std::vector<std::shared_ptr<const TextIndex>> indexes_;
    std::vector<int> wanted_;    // to be indexed at the hand-over
    std::vector<bool> lookedUp_; // by column: indexed once asked
    mutable std::thread indexer_;
    std::atomic<bool> indexed_ = false; // the indexer has made every index it was started for
};

} // namespace db
