/*
 * Gives GoogleTest a readable form of strings, string lists and table values. It finds a PrintTo
 * by the argument's type, so the one for Value must stand in namespace db.
 */
#pragma once

// Readable test failures for Qt and table values; included into every test program.
#include "db/Value.h"

#include <QString>
#include <QStringList>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList& l, std::ostream* os) {
    *os << '[' << l.join(QStringLiteral(" | ")).toStdString() << ']';
}

namespace db {
// The kind stays visible, so that values that look alike differ in a failure: the integer 5 prints
// as 5, the real as 5(real) and the text as "5".
inline void PrintTo(const Value& v, std::ostream* os) {
    switch (v.kind()) {
    case Value::Kind::Null:
        *os << "null";
        break;
    case Value::Kind::Integer:
        *os << v.Integer();
        break;
    case Value::Kind::Real:
        *os << v.Real() << "(real)";
        break;
    case Value::Kind::Text:
        *os << '"' << v.Text().toStdString() << '"';
        break;
    }
}
} // namespace db
