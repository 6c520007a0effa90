#include "db/Value.h"

namespace db {

QString Value::TypeName() const {
    switch (kind()) {
    case Kind::Null:
        return QStringLiteral("Null");
    case Kind::Integer:
        return QStringLiteral("Integer");
    case Kind::Real:
        return QStringLiteral("Double");
    case Kind::Text:
        return QStringLiteral("String");
    }
    return {};
}

bool operator==(const Value& a, const Value& b) {
    if (a.kind() != b.kind())
        return false;
    switch (a.kind()) {
    case Value::Kind::Null:
        return true;
    case Value::Kind::Integer:
        return a.Integer() == b.Integer();
    case Value::Kind::Real:
        return a.Real() == b.Real();
    case Value::Kind::Text:
        return a.TextView() == b.TextView();
    }
    return false;
}

} // namespace db
