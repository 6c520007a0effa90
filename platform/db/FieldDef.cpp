/*
 * Maps declared SQL types to field types and back, and gives the range of numbers for each. What
 * Declaration writes, FromDeclaration reads back as the same type and, for a text field with a
 * limit, the same size.
 */
#include "db/FieldDef.h"

#include <QRegularExpression>
#include <limits>

namespace db {

FieldDef FieldDef::FromDeclaration(const QString& name, const QString& declaredType) {
    // SQLite's own affinity rules decide the kind, so that a file made by another tool reads as it
    // would there; the size comes from the first number in parentheses.
    FieldDef f;
    f.name = name;
    f.declaredType = declaredType;
    const QString upper = declaredType.toUpper();
    // INT is looked for first, so a type that holds both INT and CHAR is a whole number. A type
    // with none of these words, such as DATE or an empty one, becomes Real.
    if (upper.contains(u"INT")) {
        f.type = upper.contains(u"SMALLINT") ? Type::SmallInt : Type::Integer;
    } else if (upper.contains(u"CHAR") || upper.contains(u"CLOB") || upper.contains(u"TEXT")) {
        f.type = Type::Text;
        // VARCHAR(40) gives 40; digits too large for an int make toInt give 0, which means no
        // limit.
        static const QRegularExpression size(QStringLiteral("\\(\\s*(\\d+)"));
        const QRegularExpressionMatch m = size.match(upper);
        if (m.hasMatch())
            f.size = m.captured(1).toInt();
    } else {
        f.type = Type::Real;
    }
    return f;
}

QString FieldDef::Declaration() const {
    switch (type) {
    case Type::Integer:
        return QStringLiteral("INTEGER");
    case Type::SmallInt:
        return QStringLiteral("SMALLINT");
    case Type::Real:
        return QStringLiteral("REAL");
    case Type::Text:
        return size > 0 ? QStringLiteral("VARCHAR(%1)").arg(size) : QStringLiteral("TEXT");
    }
    return {};
}

double FieldDef::Lowest() const {
    switch (type) {
    case Type::SmallInt:
        return std::numeric_limits<std::int16_t>::min();
    case Type::Integer:
        return std::numeric_limits<std::int32_t>::min();
    default:
        // The highest value negated, because min() of a double is its smallest positive normal
        // value.
        return -std::numeric_limits<double>::max();
    }
}

double FieldDef::Highest() const {
    switch (type) {
    case Type::SmallInt:
        return std::numeric_limits<std::int16_t>::max();
    case Type::Integer:
        return std::numeric_limits<std::int32_t>::max();
    default:
        return std::numeric_limits<double>::max();
    }
}

} // namespace db
