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

} // namespace db
