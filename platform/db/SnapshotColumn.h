#pragma once

#include "core/LetterFold.h"
#include "db/TextPoolRef.h"
#include "db/Value.h"

#include <QByteArrayView>
#include <bit>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

namespace db {

// One column of a snapshot: a kind tag and eight bytes for each row. A whole number is stored as
// itself, a real number as its bits, a text as its offset in the column's text pool and its length.
// While every row holds the same kind (the usual case) no tags are kept at all, and while every
// row holds a whole number within 32 bits (codes, units, years) each takes four bytes.
class SnapshotColumn {
public:
    // While loading; a load ends with EndLoad. Reserve, before the first row, says how many rows
    // are coming, so that the cells take their room once instead of doubling it as they grow.
    void Reserve(std::size_t rows) { expected_ = rows; }
    void AddNull() { Add(Value::Kind::Null, 0); }
    void AddInteger(std::int64_t value) {
        Add(Value::Kind::Integer, static_cast<std::uint64_t>(value));
    }
    void AddReal(double value) { Add(Value::Kind::Real, std::bit_cast<std::uint64_t>(value)); }
    void AddTextUtf8(QByteArrayView utf8);
    void EndLoad();

    // After the load: a row appended to the table, one value for this column.
    void Append(const Value& value);

    Value At(qsizetype row) const {
        const auto r = static_cast<std::size_t>(row);
        if (narrow_)
            return Value(std::int64_t{narrowCells_[r]});
        const std::uint64_t cell = cells_[r];
        switch (kinds_.empty() ? uniform_ : static_cast<Value::Kind>(kinds_[r])) {
        case Value::Kind::Integer:
            return Value(static_cast<std::int64_t>(cell));
        case Value::Kind::Real:
            return Value(std::bit_cast<double>(cell));
        case Value::Kind::Text: {
            const auto offset = static_cast<std::uint32_t>(cell >> 32);
            return Value::Pooled(texts_, texts_->Chars(offset), static_cast<std::uint32_t>(cell));
        }
        case Value::Kind::Null:
            break;
        }
        return {};
    }

    // A row's kind, and the characters of a text row, read without making a value: for loops over
    // a whole column that look at most rows only long enough to pass them by.
    Value::Kind KindAt(qsizetype row) const {
        return kinds_.empty() ? uniform_
                              : static_cast<Value::Kind>(kinds_[static_cast<std::size_t>(row)]);
    }
    // For a text row only.
    std::uint32_t TextSizeAt(qsizetype row) const {
        return static_cast<std::uint32_t>(cells_[static_cast<std::size_t>(row)]);
    }
    QStringView TextAt(qsizetype row) const {
        const std::uint64_t cell = cells_[static_cast<std::size_t>(row)];
        return {texts_->Chars(static_cast<std::uint32_t>(cell >> 32)),
                static_cast<qsizetype>(static_cast<std::uint32_t>(cell))};
    }

    // Whether a row's value reads as the text (Value::ReadsAs), told from its cell: a text of
    // another length is passed by without looking at its characters.
    bool ReadsAs(qsizetype row, QStringView text, TextMatch match = TextMatch::Exact) const {
        switch (KindAt(row)) {
        case Value::Kind::Text: {
            if (TextSizeAt(row) != static_cast<std::uint64_t>(text.size()))
                return false;
            if (text.isEmpty())
                return true;
            const QStringView stored = TextAt(row);
            if (match == TextMatch::Name)
                return core::LetterFold::Equal(stored, text);
            // Texts of one length mostly differ at an end (a number, a first letter): those are
            // told apart without a call to compare the whole text.
            return stored.back() == text.back() && stored.front() == text.front() && stored == text;
        }
        case Value::Kind::Null:
            return false;
        default:
            return At(row).ReadsAs(text, match);
        }
    }

    // The memory the column holds, in bytes.
    std::size_t Bytes() const;

    // The calling thread takes the column's texts over, once the thread that read them has ended.
    void Adopt() noexcept {
        if (texts_)
            texts_->Adopt();
    }

private:
    void Add(Value::Kind kind, std::uint64_t cell);
    // The first value that is no whole number within 32 bits: every cell takes eight bytes.
    void Widen();
    void Grow();
    TextPool& Texts();

    Value::Kind uniform_ = Value::Kind::Null; // the kind of every row while kinds_ is empty
    std::vector<std::uint8_t> kinds_;
    std::vector<std::uint64_t> cells_;
    bool narrow_ = false; // the cells are in narrowCells_, cells_ stays empty
    std::vector<std::int32_t> narrowCells_;
    // A row's tag is its kind's value; a text's cell holds its offset in the pool (high half) and
    // its length (low half), both as the pool counts them.
    static_assert(std::is_same_v<std::underlying_type_t<Value::Kind>, std::uint8_t>);
    static_assert(sizeof(std::uint64_t) == 2 * sizeof(std::uint32_t));
    static_assert(
        std::is_same_v<decltype(std::declval<TextPool&>().Append(QStringView())), std::uint32_t>);
    TextPoolRef texts_;
    bool loading_ = true;
    std::size_t expected_ = 0; // rows said to come at the load
};

} // namespace db
