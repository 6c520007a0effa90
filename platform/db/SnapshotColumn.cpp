/*
 * Keeps a column's cells in the narrowest form that its rows so far allow. Every value, loaded or
 * appended, ends in Add, which chooses four or eight bytes and whether kind tags are needed; both
 * changes go one way only. Texts enter the pool first, and their cell keeps just offset and
 * length.
 */
#include "db/SnapshotColumn.h"

#include <limits>

namespace db {

TextPool& SnapshotColumn::Texts() {
    if (!texts_) {
        texts_ = TextPoolRef::Make();
        if (!loading_)
            texts_->EndLoad(); // the first text comes with an append: a pool for appends
    }
    return *texts_;
}

void SnapshotColumn::Grow() {
    // After the load the column grows by an eighth at a time, so that an append keeps the memory
    // near the table's own size instead of doubling it.
    if (loading_)
        return;
    const auto grow = [](auto& cells) {
        // A full vector of 800 cells gets room for 916 (800 + 100 + 16); the 16 lets an empty one
        // grow too.
        if (cells.size() == cells.capacity())
            cells.reserve(cells.size() + cells.size() / 8 + 16);
    };
    grow(cells_);
    if (!kinds_.empty())
        grow(kinds_);
    if (narrow_)
        grow(narrowCells_);
}

void SnapshotColumn::Widen() {
    cells_.reserve(narrowCells_.capacity());
    // Going through a signed 64-bit value keeps the sign: -1 becomes all ones, which At turns back
    // into -1.
    for (const std::int32_t value : narrowCells_)
        cells_.push_back(static_cast<std::uint64_t>(std::int64_t{value}));
    narrowCells_ = {};
    narrow_ = false;
}

void SnapshotColumn::Add(Value::Kind kind, std::uint64_t cell) {
    Grow();
    const auto whole = static_cast<std::int64_t>(cell);
    const bool narrow = kind == Value::Kind::Integer &&
                        whole >= std::numeric_limits<std::int32_t>::min() &&
                        whole <= std::numeric_limits<std::int32_t>::max();
    if (cells_.empty() && narrowCells_.empty()) {
        uniform_ = kind;
        narrow_ = narrow;
        if (loading_ && narrow)
            narrowCells_.reserve(expected_);
        else if (loading_)
            cells_.reserve(expected_);
    }
    if (narrow_) {
        if (narrow) {
            narrowCells_.push_back(static_cast<std::int32_t>(whole));
            return;
        }
        // The new value itself is stored further down. An integer of 3,000,000,000 widens the
        // cells but brings no tags, since its kind is still the common one; a null after integers
        // does both.
        Widen();
    }
    if (kinds_.empty() && kind != uniform_) {
        // The first row of another kind: from now on every row carries its tag.
        kinds_.reserve(cells_.capacity());
        // Earlier rows get the kind they shared: a null after three integers makes three Integer
        // tags here, and its own follows below.
        kinds_.assign(cells_.size(), static_cast<std::uint8_t>(uniform_));
    }
    if (!kinds_.empty())
        kinds_.push_back(static_cast<std::uint8_t>(kind));
    cells_.push_back(cell);
}

void SnapshotColumn::AddTextUtf8(QByteArrayView utf8) {
    std::uint32_t size = 0;
    const std::uint32_t offset = Texts().LoadUtf8(utf8, size);
    // Offset 5 and size 3 give the cell 0x0000000500000003.
    Add(Value::Kind::Text, std::uint64_t{offset} << 32 | size);
}

void SnapshotColumn::EndLoad() {
    kinds_.shrink_to_fit();
    cells_.shrink_to_fit();
    narrowCells_.shrink_to_fit();
    if (texts_)
        texts_->EndLoad();
    // From now on Grow reserves in small steps, and a pool made later starts out ready for
    // appends.
    loading_ = false;
}

void SnapshotColumn::Append(const Value& value) {
    switch (value.kind()) {
    case Value::Kind::Null:
        AddNull();
        break;
    case Value::Kind::Integer:
        AddInteger(value.Integer());
        break;
    case Value::Kind::Real:
        AddReal(value.Real());
        break;
    case Value::Kind::Text: {
        const QStringView text = value.TextView();
        const std::uint32_t offset = Texts().Append(text);
        Add(Value::Kind::Text,
            std::uint64_t{offset} << 32 | static_cast<std::uint32_t>(text.size()));
        break;
    }
    }
}

std::size_t SnapshotColumn::Bytes() const {
    return sizeof(*this) + kinds_.capacity() + cells_.capacity() * sizeof(std::uint64_t) +
           narrowCells_.capacity() * sizeof(std::int32_t) + (texts_ ? texts_->Bytes() : 0);
}

} // namespace db
