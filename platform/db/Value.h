#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>
#include <variant>

namespace db {

// A stored or written field value: no value, a whole number, a real number or a text. A read gives
// the stored value's own kind, whatever the column was declared as.
class Value {
public:
    enum class Kind { Null, Integer, Real, Text };

    Value() = default;
    Value(std::int64_t v) : v_(v) {}
    Value(int v) : v_(std::int64_t{v}) {}
    Value(double v) : v_(v) {}
    Value(QString v) : v_(std::move(v)) {}
    Value(const char16_t* v) : v_(QString::fromUtf16(v)) {}

    Kind kind() const { return static_cast<Kind>(v_.index()); }
    bool IsNull() const { return kind() == Kind::Null; }
    std::int64_t Integer() const { return std::get<std::int64_t>(v_); }
    double Real() const { return std::get<double>(v_); }
    // The text of a Text value, as a string of its own.
    QString Text() const { return std::get<QString>(v_); }
    // The text without a copy, valid while the value lives.
    QStringView TextView() const { return std::get<QString>(v_); }

    // The type name of the kind as the conversion messages give it: Null, Integer, Double, String.
    QString TypeName() const;

    friend bool operator==(const Value&, const Value&) = default;

private:
    std::variant<std::monostate, std::int64_t, double, QString> v_;
};

} // namespace db
