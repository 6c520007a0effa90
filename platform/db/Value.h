#pragma once

#include "db/TextPoolRef.h"

#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <variant>

namespace db {

// How a stored text is compared with a typed one: character for character, or as a name, where the
// two forms of yeh and of kaf are one letter (core::LetterFold).
enum class TextMatch : std::uint8_t { Exact, Name };

// A stored or written field value: no value, a whole number, a real number or a text. A read gives
// the stored value's own kind, whatever the column was declared as.
//
// A text read from a table refers to the characters in the snapshot's text pool and holds that
// pool, so reading a field allocates nothing and no text can dangle once the snapshot is replaced.
// Values are for one thread only, like the engine (see TextPool).
class Value {
public:
    enum class Kind : std::uint8_t { Null, Integer, Real, Text };

    Value() = default;
    Value(std::int64_t v) : v_(v) {}
    Value(int v) : v_(std::int64_t{v}) {}
    Value(double v) : v_(v) {}
    Value(QString v) : v_(std::move(v)) {}
    Value(const char16_t* v) : v_(QString::fromUtf16(v)) {}

    // A text in a pool: `size` characters at `chars`, which the pool keeps in place.
    static Value Pooled(TextPoolRef pool, const char16_t* chars, qsizetype size) {
        Value value;
        value.v_.emplace<PooledText>(std::move(pool), chars, size);
        return value;
    }

    Kind kind() const {
        const std::size_t index = v_.index();
        return index == PooledIndex ? Kind::Text : static_cast<Kind>(index);
    }
    bool IsNull() const { return v_.index() == 0; }
    std::int64_t Integer() const { return std::get<std::int64_t>(v_); }
    double Real() const { return std::get<double>(v_); }
    // The text of a Text value, as a string of its own.
    QString Text() const {
        if (const auto* pooled = std::get_if<PooledText>(&v_))
            return QStringView(pooled->chars, pooled->size).toString();
        return std::get<QString>(v_);
    }
    // The text without a copy, valid while the value lives.
    QStringView TextView() const {
        if (const auto* pooled = std::get_if<PooledText>(&v_))
            return QStringView(pooled->chars, pooled->size);
        return std::get<QString>(v_);
    }

    // The type name of the kind as the conversion messages give it: Null, Integer, Double, String.
    QString TypeName() const;

    // The value read as text: a text as stored, a number as its digits (a real number as
    // core::FormatGeneral writes it); nothing for no value.
    std::optional<QString> AsText() const;
    // Whether the value reads as this text, character for character; no value never does.
    bool ReadsAs(QStringView text) const;
    bool ReadsAs(QStringView text, TextMatch match) const;

    // Equal kinds and equal contents; a pooled text equals an own text of the same characters.
    friend bool operator==(const Value& a, const Value& b);

private:
    struct PooledText {
        PooledText(TextPoolRef p, const char16_t* c, qsizetype s)
            : pool(std::move(p)), chars(c), size(s) {}
        TextPoolRef pool;
        const char16_t* chars;
        qsizetype size;
    };
    static constexpr std::size_t PooledIndex = 4;

    using Storage = std::variant<std::monostate, std::int64_t, double, QString, PooledText>;
    // kind() and IsNull() read the kind straight from the alternative's index.
    template <Kind kind>
    using Alternative = std::variant_alternative_t<static_cast<std::size_t>(kind), Storage>;
    static_assert(std::is_same_v<Alternative<Kind::Null>, std::monostate>);
    static_assert(std::is_same_v<Alternative<Kind::Integer>, std::int64_t>);
    static_assert(std::is_same_v<Alternative<Kind::Real>, double>);
    static_assert(std::is_same_v<Alternative<Kind::Text>, QString>);
    static_assert(std::is_same_v<std::variant_alternative_t<PooledIndex, Storage>, PooledText>);
    static_assert(std::variant_size_v<Storage> == PooledIndex + 1);

    Storage v_;
};

} // namespace db
