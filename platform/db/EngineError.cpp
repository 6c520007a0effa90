/*
 * Builds the engine's exceptions and returns them for the caller to throw; the second constructor
 * argument is the class name that separates a table error list from a refusal by a component or
 * field.
 */
#include "db/EngineError.h"

namespace db {

core::Exception EngineError::Make(const QStringList& lines) {
    return core::Exception(lines.join(u'\n'), QStringLiteral("EDBEngineError"));
}

core::Exception EngineError::Dataset(const QString& componentName, const QString& message) {
    return core::Exception(componentName.isEmpty() ? message
                                                   : componentName + QStringLiteral(": ") + message,
                           QStringLiteral("EDatabaseError"));
}

core::Exception EngineError::Field(const QString& message) {
    return core::Exception(message, QStringLiteral("EDatabaseError"));
}

} // namespace db
