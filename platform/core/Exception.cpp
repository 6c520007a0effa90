#include "core/Exception.h"

#include <utility>

namespace core {

Exception::Exception(QString message, QString className)
    : message_(std::move(message)), className_(std::move(className)), utf8_(message_.toUtf8()) {}

} // namespace core
