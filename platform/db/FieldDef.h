#pragma once

#include <QString>

namespace db {

// One column of a table file, typed from its declared SQL type.
struct FieldDef {
    enum class Type {
        Integer,  // INTEGER (and other INT types): a signed 32-bit whole number
        SmallInt, // SMALLINT: a signed 16-bit whole number
        Real,     // REAL, FLOAT, DOUBLE, NUMERIC and untyped columns
        Text      // VARCHAR(n), CHAR(n), TEXT: at most n characters (0: no limit)
    };

    QString name;
    Type type = Type::Text;
    int size = 0; // characters, for a text field; 0 means unlimited
    QString declaredType;

    static FieldDef FromDeclaration(const QString& name, const QString& declaredType);
    // The SQL type this field is declared with when we create a table file.
    QString Declaration() const;
    // The lowest and highest value a whole-number field allows.
    double Lowest() const;
    double Highest() const;
    bool IsWholeNumber() const { return type == Type::Integer || type == Type::SmallInt; }
};

} // namespace db
