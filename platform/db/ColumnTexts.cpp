#include "db/ColumnTexts.h"

#include "db/TTable.h"

#include <algorithm>

namespace db {

ColumnTexts::ColumnTexts(const TTable& table) : rows_(table.ScanRows()) {}

void ColumnTexts::Add(qsizetype row, int column, const Value& value,
                      QString (*readAs)(const Value&)) {
    column_ = column;
    if (value.kind() != Value::Kind::Text)
        made_.emplace_back(count_, readAs(value)); // may raise, before anything changes
    if (consecutive_ && row != count_) {
        consecutive_ = false;
        rowOf_.reserve(static_cast<std::size_t>(count_) + 1);
        for (qsizetype r = 0; r < count_; ++r)
            rowOf_.push_back(static_cast<std::uint32_t>(r));
    }
    if (!consecutive_)
        rowOf_.push_back(static_cast<std::uint32_t>(row));
    ++count_;
}

QStringView ColumnTexts::At(qsizetype index) const {
    const qsizetype row = RowOf(index);
    // A text of the snapshot lies in its pool, which the snapshot keeps in place.
    const SnapshotColumn& column = rows_->Column(column_);
    if (column.KindAt(row) == Value::Kind::Text)
        return column.TextAt(row);
    const auto made =
        std::lower_bound(made_.begin(), made_.end(), index,
                         [](const auto& entry, qsizetype i) { return entry.first < i; });
    return made->second;
}

template <typename FindIndexed, typename Matches>
qsizetype ColumnTexts::Find(FindIndexed&& findIndexed, Matches&& matches) const {
    if (count_ == 0)
        return -1;
    const SnapshotColumn& column = rows_->Column(column_);
    qsizetype index = 0;
    // A whole column is the column's own rows: its index, when it has one, finds the first among
    // those it covers.
    const std::shared_ptr<const TextIndex> rows =
        consecutive_ ? rows_->TextIndexOf(column_) : nullptr;
    if (rows) {
        const qsizetype covered = std::min(rows->Rows(), count_);
        qsizetype found = findIndexed(*rows, column, covered);
        // Entries of another kind than text are not in the index.
        for (const auto& [entry, text] : made_)
            if (entry < covered && (found < 0 || entry < found) && matches(QStringView(text))) {
                found = entry;
                break;
            }
        if (found >= 0)
            return found;
        index = covered;
    }
    for (; index < count_; ++index)
        if (matches(At(index)))
            return index;
    return -1;
}

qsizetype ColumnTexts::FindPrefix(QStringView typed) const {
    const core::PrefixMatch match(typed);
    return Find([typed](const TextIndex& rows, const SnapshotColumn& column,
                        qsizetype covered) { return rows.FirstBeginning(column, typed, covered); },
                match);
}

qsizetype ColumnTexts::FindText(QStringView text) const {
    return Find([text](const TextIndex& rows, const SnapshotColumn& column,
                       qsizetype covered) { return rows.FirstSpelled(column, text, covered); },
                [text](QStringView entry) { return entry == text; });
}

} // namespace db
