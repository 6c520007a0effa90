#pragma once

#include "db/Value.h"

#include <QStringView>
#include <cstdint>
#include <vector>

namespace db {

class SnapshotColumn;

// The text rows of a column up to some row, ordered for look-ups by name: every distinct text
// once, in the order of its search units (core::LetterFold::SearchUnit), each with its rows in
// table order. A typed beginning or a whole name then finds its rows by two binary searches,
// instead of a pass over every row; the first row of a range comes from the least first row of
// each block of texts. Rows that hold another kind than text (numbers) are kept aside, to be
// asked by whoever asks the index. Immutable once made; it reads the column only while it is made.
class TextIndex {
public:
    // Over rows [0, rows) of the column.
    TextIndex(const SnapshotColumn& column, qsizetype rows);

    qsizetype Rows() const { return rows_; }

    // The first row before `limit` whose text begins with `typed`, letter case and the forms of
    // yeh and kaf aside (core::PrefixMatch), or -1.
    qsizetype FirstBeginning(const SnapshotColumn& column, QStringView typed,
                             qsizetype limit) const;
    // The first row before `limit` whose text is `text`, character for character, or -1.
    qsizetype FirstSpelled(const SnapshotColumn& column, QStringView text, qsizetype limit) const;
    // Every row whose text reads as `text` (SnapshotColumn::ReadsAs), together with every row of
    // another kind than text, in table order: a superset of the rows that read so, whose other
    // rows the caller passes by as it asks each.
    std::vector<std::uint32_t> RowsReading(const SnapshotColumn& column, QStringView text,
                                           TextMatch match) const;

    // The memory the index holds, in bytes.
    std::size_t Bytes() const;

private:
    // Puts the distinct texts (a row of each) in search order; where each went.
    std::vector<std::uint32_t> Order(const SnapshotColumn& column,
                                     const std::vector<std::uint32_t>& spelled);
    // Texts [first, last) whose first `key.size()` search units are `key`; with `whole`, only
    // texts of that length.
    std::pair<std::size_t, std::size_t> Range(const SnapshotColumn& column, QStringView key,
                                              bool whole) const;
    std::uint32_t FirstRowOf(std::size_t text) const { return rowsOf_[starts_[text]]; }
    std::uint32_t LeastFirstRow(std::size_t first, std::size_t last) const;

    static constexpr std::size_t Block = 64;
    qsizetype rows_ = 0;
    std::vector<std::uint32_t> texts_;     // a row of each distinct text, in search order
    std::vector<std::uint32_t> starts_;    // where each text's rows begin in rowsOf_; one more
    std::vector<std::uint32_t> rowsOf_;    // the text rows, text by text, each text's in order
    std::vector<std::uint32_t> blockMin_;  // the least first row of each Block texts
    std::vector<std::uint32_t> otherKind_; // rows of a number, in order
};

} // namespace db
