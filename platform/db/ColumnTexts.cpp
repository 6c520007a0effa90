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

qsizetype ColumnTexts::FindPrefix(QStringView typed) const {
    if (count_ == 0)
        return -1;
    const core::PrefixMatch match(typed);
    const auto size = static_cast<std::uint32_t>(typed.size());
    const SnapshotColumn& column = rows_->Column(column_);
    for (qsizetype index = 0; index < count_; ++index) {
        const qsizetype row = RowOf(index);
        if (column.KindAt(row) != Value::Kind::Text) {
            if (match(At(index)))
                return index;
            continue;
        }
        // The length is in the cell: a shorter text is passed by without reading it.
        if (column.TextSizeAt(row) >= size && match(column.TextAt(row)))
            return index;
    }
    return -1;
}

qsizetype ColumnTexts::FindText(QStringView text) const {
    if (count_ == 0)
        return -1;
    const auto size = static_cast<std::uint32_t>(text.size());
    const SnapshotColumn& column = rows_->Column(column_);
    for (qsizetype index = 0; index < count_; ++index) {
        const qsizetype row = RowOf(index);
        if (column.KindAt(row) != Value::Kind::Text) {
            if (At(index) == text)
                return index;
            continue;
        }
        // The length is in the cell; texts of one length mostly differ at an end (a number, a
        // first letter), which is told without comparing the whole text.
        if (column.TextSizeAt(row) != size)
            continue;
        if (size == 0)
            return index;
        const QStringView entry = column.TextAt(row);
        if (entry.back() == text.back() && entry.front() == text.front() && entry == text)
            return index;
    }
    return -1;
}

} // namespace db
