/*
 * Finds rows by their text in a column through a sorted list of its distinct texts. The
 * constructor numbers the texts through a hash table, has them put in search order, then lays out
 * the rows of each text side by side and notes the least first row of each block. The look-ups
 * fold the text asked for into a search key and take from Range the stretch of sorted texts that
 * fit it. The index keeps row numbers, not characters, so each look-up must be given the column it
 * was built from, its covered rows unchanged.
 */
#include "db/TextIndex.h"

#include "core/LetterFold.h"
#include "db/SnapshotColumn.h"

#include <QHash>
#include <algorithm>
#include <limits>

namespace db {
namespace {

using core::LetterFold;

// The search units of a text's first `size` units against a key: below, equal or above, a text
// that ends first being below.
int CompareBeginning(QStringView text, QStringView key, qsizetype size) {
    // Only the text is folded here: the key must be folded already and hold at least `size` units.
    // With size 3 and key "abc", "ab" is below and "abcd" is equal.
    const qsizetype common = std::min(text.size(), size);
    for (qsizetype i = 0; i < common; ++i) {
        const char16_t unit = LetterFold::SearchUnit(text, i);
        if (unit != key[i])
            return unit < key[i] ? -1 : 1;
    }
    return text.size() < size ? -1 : 0;
}

// Distinct texts by their exact spelling, numbered in the order they first come: an open table of
// the texts' numbers, one row standing for each text.
class Spellings {
public:
    explicit Spellings(const SnapshotColumn& column) : column_(column) {}

    // The number of a row's text, a new one for a text not met before.
    std::uint32_t NumberOf(std::uint32_t row) {
        // Growing comes before the slot is sought, since it moves every slot. It keeps the table
        // at most half full, so a probe always meets an empty slot and ends; the first call makes
        // the table.
        if (2 * (rows_.size() + 1) > table_.size())
            Grow();
        const std::size_t slot = SlotOf(column_.TextAt(row));
        if (table_[slot] == 0) {
            rows_.push_back(row);
            table_[slot] = static_cast<std::uint32_t>(rows_.size());
        }
        return table_[slot] - 1;
    }
    // The number of a row's text, met before.
    std::uint32_t Known(std::uint32_t row) const { return table_[SlotOf(column_.TextAt(row))] - 1; }
    // A row of each text, by number.
    const std::vector<std::uint32_t>& Rows() const { return rows_; }

private:
    // The slot of a text, or the empty slot where it would go.
    std::size_t SlotOf(QStringView text) const {
        // The mask stands for a remainder only because the size is a power of two: 1024, then
        // doubled.
        std::size_t slot = qHash(text) & (table_.size() - 1);
        while (table_[slot] != 0 && column_.TextAt(rows_[table_[slot] - 1]) != text)
            slot = (slot + 1) & (table_.size() - 1);
        return slot;
    }
    void Grow() {
        std::vector<std::uint32_t> table(std::max<std::size_t>(1024, table_.size() * 2), 0);
        for (std::uint32_t number = 0; number < rows_.size(); ++number) {
            // The texts are distinct, so a free slot is enough and no spelling is compared.
            std::size_t slot = qHash(column_.TextAt(rows_[number])) & (table.size() - 1);
            while (table[slot] != 0)
                slot = (slot + 1) & (table.size() - 1);
            table[slot] = number + 1;
        }
        table_ = std::move(table);
    }

    const SnapshotColumn& column_;
    std::vector<std::uint32_t> rows_;
    std::vector<std::uint32_t> table_; // a text's number + 1, or 0
};

} // namespace

TextIndex::TextIndex(const SnapshotColumn& column, qsizetype rows) : rows_(rows) {
    // Two passes over the rows, each asking the texts' table, instead of a number kept per row.
    Spellings spellings(column);
    std::vector<std::uint32_t> counts;
    for (qsizetype row = 0; row < rows; ++row) {
        const auto r = static_cast<std::uint32_t>(row);
        const Value::Kind kind = column.KindAt(row);
        if (kind == Value::Kind::Text) {
            const std::uint32_t number = spellings.NumberOf(r);
            // Numbers are given in sequence, so a new text's number is exactly the size of the
            // counts.
            if (number == counts.size())
                counts.push_back(0);
            ++counts[number];
        } else if (kind != Value::Kind::Null) {
            // Null rows go neither here nor among the texts, so no look-up returns them.
            otherKind_.push_back(r);
        }
    }
    // Order also fills texts_, which the lines below measure by, so it must run first.
    const std::vector<std::uint32_t> place = Order(column, spellings.Rows());
    starts_.assign(texts_.size() + 1, 0);
    for (std::size_t number = 0; number < counts.size(); ++number)
        starts_[place[number] + 1] = counts[number];
    // Running sums turn counts into beginnings: counts 2, 1, 3 in search order stand as 0, 2, 1, 3
    // and become 0, 2, 3, 6.
    for (std::size_t t = 0; t < texts_.size(); ++t)
        starts_[t + 1] += starts_[t];
    counts = {};
    rowsOf_.resize(starts_.back());
    // One write position per text. Rows are visited in ascending order, so each text's first entry
    // is its least row, which FirstRowOf relies on.
    std::vector<std::uint32_t> next(starts_.begin(), starts_.end() - 1);
    for (qsizetype row = 0; row < rows; ++row)
        if (column.KindAt(row) == Value::Kind::Text) {
            const auto r = static_cast<std::uint32_t>(row);
            rowsOf_[next[place[spellings.Known(r)]]++] = r;
        }
    for (std::size_t first = 0; first < texts_.size(); first += Block) {
        std::uint32_t least = std::numeric_limits<std::uint32_t>::max();
        for (std::size_t t = first; t < std::min(first + Block, texts_.size()); ++t)
            least = std::min(least, FirstRowOf(t));
        blockMin_.push_back(least);
    }
}

std::vector<std::uint32_t> TextIndex::Order(const SnapshotColumn& column,
                                            const std::vector<std::uint32_t>& spelled) {
    // The texts in search order; texts alike to the search by their spelling.
    std::vector<std::uint32_t> order(spelled.size());
    for (std::uint32_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        const QStringView ta = column.TextAt(spelled[a]), tb = column.TextAt(spelled[b]);
        for (qsizetype i = 0; i < std::min(ta.size(), tb.size()); ++i) {
            const char16_t ua = LetterFold::SearchUnit(ta, i), ub = LetterFold::SearchUnit(tb, i);
            if (ua != ub)
                return ua < ub;
        }
        // Shorter before longer agrees with CompareBeginning; without that the binary searches of
        // Range would not hold.
        if (ta.size() != tb.size())
            return ta.size() < tb.size();
        // Texts alike to the search differ in spelling, so this settles every remaining tie.
        return ta < tb;
    });
    std::vector<std::uint32_t> place(spelled.size());
    texts_.resize(spelled.size());
    for (std::uint32_t p = 0; p < order.size(); ++p) {
        // The inverse of the order: from a text's number to its position in texts_.
        place[order[p]] = p;
        texts_[p] = spelled[order[p]];
    }
    return place;
}

std::pair<std::size_t, std::size_t> TextIndex::Range(const SnapshotColumn& column, QStringView key,
                                                     bool whole) const {
    const auto below = [&](std::uint32_t row, bool orEqual) {
        const QStringView text = column.TextAt(row);
        int order = CompareBeginning(text, key, key.size());
        // A longer text counts as above, leaving only texts of the key's length equal. For key
        // "ab", "a" is below, "ab" and "AB" are equal, "abc" is above.
        if (order == 0 && whole && text.size() > key.size())
            order = 1;
        return orEqual ? order <= 0 : order < 0;
    };
    const auto first = std::partition_point(texts_.begin(), texts_.end(),
                                            [&](std::uint32_t row) { return below(row, false); });
    const auto last = std::partition_point(first, texts_.end(),
                                           [&](std::uint32_t row) { return below(row, true); });
    return {static_cast<std::size_t>(first - texts_.begin()),
            static_cast<std::size_t>(last - texts_.begin())};
}

std::uint32_t TextIndex::LeastFirstRow(std::size_t first, std::size_t last) const {
    std::uint32_t least = std::numeric_limits<std::uint32_t>::max();
    std::size_t t = first;
    // Single texts up to a block's edge, then whole blocks, then the rest: for [60, 200) that is
    // 60 to 63, the blocks from 64 and 128, then 192 to 199.
    for (; t < last && t % Block != 0; ++t)
        least = std::min(least, FirstRowOf(t));
    for (; t + Block <= last; t += Block)
        least = std::min(least, blockMin_[t / Block]);
    for (; t < last; ++t)
        least = std::min(least, FirstRowOf(t));
    return least;
}

qsizetype TextIndex::FirstBeginning(const SnapshotColumn& column, QStringView typed,
                                    qsizetype limit) const {
    const auto [first, last] = Range(column, LetterFold::SearchKey(typed), false);
    const qsizetype row = LeastFirstRow(first, last);
    // An empty range gives the largest 32-bit number, which fails this test for any limit up to
    // it.
    return row < limit ? row : -1;
}

qsizetype TextIndex::FirstSpelled(const SnapshotColumn& column, QStringView text,
                                  qsizetype limit) const {
    const auto [first, last] = Range(column, LetterFold::SearchKey(text), true);
    // Each spelling stands once in texts_, so the first match decides: if its first row is not
    // before the limit, no other is.
    for (std::size_t t = first; t < last; ++t)
        if (column.TextAt(texts_[t]) == text)
            return qsizetype{FirstRowOf(t)} < limit ? qsizetype{FirstRowOf(t)} : -1;
    return -1;
}

std::vector<std::uint32_t> TextIndex::RowsReading(const SnapshotColumn& column, QStringView text,
                                                  TextMatch match) const {
    const auto [first, last] = Range(column, LetterFold::SearchKey(text), true);
    std::vector<std::uint32_t> rows = otherKind_;
    for (std::size_t t = first; t < last; ++t) {
        const QStringView stored = column.TextAt(texts_[t]);
        // The range holds every letter case of the text, so an exact match still has to compare
        // the spelling.
        if (match == TextMatch::Exact ? stored == text : LetterFold::Equal(stored, text))
            rows.insert(rows.end(), rowsOf_.begin() + starts_[t], rowsOf_.begin() + starts_[t + 1]);
    }
    // The lists are each ascending but joined one after another; sorting restores table order. No
    // row comes twice, as each belongs to one list.
    std::sort(rows.begin(), rows.end());
    return rows;
}

std::size_t TextIndex::Bytes() const {
    const auto bytes = [](const std::vector<std::uint32_t>& v) {
        // Capacity, not size: room reserved but unused is held as well.
        return v.capacity() * sizeof(std::uint32_t);
    };
    return sizeof(*this) + bytes(texts_) + bytes(starts_) + bytes(rowsOf_) + bytes(blockMin_) +
           bytes(otherKind_);
}

} // namespace db
