/*
 * Builds an error's texts once, so that what() can hand out utf8_ without converting.
 */
#include "core/Exception.h"

#include <utility>

namespace core {

// Converts message_, not the parameter, which has been moved from by then.
Exception::Exception(QString message, QString className)
    : message_(std::move(message)), className_(std::move(className)), utf8_(message_.toUtf8()),
      origin_(__builtin_extract_return_addr(__builtin_return_address(0))) {}

} // namespace core
