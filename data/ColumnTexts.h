#pragma once

#include "core/TextList.h"
#include "db/Snapshot.h"
#include "db/Value.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace data {

// The texts of one field of a table's rows, each read as text, kept by row: a text stored as text
// is the snapshot's own, shown without a copy; only a value of another kind (a number) keeps the
// text it reads as. The snapshot lives as long as the list, and its rows never change.
class ColumnTexts final : public core::TextList {
public:
    explicit ColumnTexts(std::shared_ptr<const db::Snapshot> rows) : rows_(std::move(rows)) {}

    // Adds the value of a row's field as the next entry; a value without text raises as VarToStr
    // does, and nothing is added.
    void Add(qsizetype row, int column, const db::Value& value);

    qsizetype Count() const override { return count_; }
    QStringView At(qsizetype index) const override;
    // Straight through the snapshot's column, one call for the whole search.
    qsizetype FindPrefix(QStringView typed) const override;
    qsizetype FindText(QStringView text) const override;

private:
    qsizetype RowOf(qsizetype index) const {
        return consecutive_ ? index : rowOf_[static_cast<std::size_t>(index)];
    }

    std::shared_ptr<const db::Snapshot> rows_;
    int column_ = -1;
    qsizetype count_ = 0;
    // While the entries are the rows 0, 1, 2 ... (a whole column) no row numbers are kept.
    bool consecutive_ = true;
    std::vector<std::uint32_t> rowOf_;
    // The entries whose value is no text, in entry order, with the text each reads as.
    std::vector<std::pair<qsizetype, QString>> made_;
};

} // namespace data
