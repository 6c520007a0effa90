#pragma once

#include "core/TextList.h"
#include "db/Snapshot.h"
#include "db/Value.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace db {

class TTable;

// The texts of one field of the rows a component reads, each read as text, kept by row: a text
// stored as text is the snapshot's own, shown without a copy; only a value of another kind (a
// number) keeps the text it reads as. The snapshot lives as long as the list, and its rows never
// change.
class ColumnTexts final : public core::TextList {
public:
    // The rows the component's scan reads (TTable::ScanRows).
    explicit ColumnTexts(const TTable& table);

    // Adds the value of a row's field as the next entry. A value of another kind than text keeps
    // the text that readAs gives it; when readAs raises, nothing is added.
    void Add(qsizetype row, int column, const Value& value, QString (*readAs)(const Value&));

    qsizetype Count() const override { return count_; }
    QStringView At(qsizetype index) const override;
    // Through the column's index for a whole column (Snapshot::TextIndexOf), else straight through
    // the snapshot's column, one call for the whole search.
    qsizetype FindPrefix(QStringView typed) const override;
    qsizetype FindText(QStringView text) const override;

private:
    // The first entry that the index finds, or that `matches` among the entries it does not hold.
    template <typename FindIndexed, typename Matches>
    qsizetype Find(FindIndexed&& findIndexed, Matches&& matches) const;
    qsizetype RowOf(qsizetype index) const {
        return consecutive_ ? index : rowOf_[static_cast<std::size_t>(index)];
    }

    std::shared_ptr<const Snapshot> rows_;
    int column_ = -1;
    qsizetype count_ = 0;
    // While the entries are the rows 0, 1, 2 ... (a whole column) no row numbers are kept.
    bool consecutive_ = true;
    std::vector<std::uint32_t> rowOf_;
    // The entries whose value is no text, in entry order, with the text each reads as.
    std::vector<std::pair<qsizetype, QString>> made_;
};

} // namespace db
