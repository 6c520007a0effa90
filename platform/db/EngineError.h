#pragma once

#include "core/Exception.h"

#include <QString>
#include <QStringList>

namespace db {

// The table engine's own errors: one line for each entry of its error list, naming the file.
class EngineError {
public:
    static core::Exception Make(const QStringList& lines);
    // A component-level refusal ("Table1: Field 'x' not found"), class EDatabaseError.
    static core::Exception Dataset(const QString& componentName, const QString& message);
    // A field that refuses a value, class EDatabaseError.
    static core::Exception Field(const QString& message);
};

} // namespace db
