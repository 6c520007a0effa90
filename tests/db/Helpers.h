#pragma once

#include "core/Exception.h"

#include <QString>
#include <functional>

// The message of the error that an action raises, or "" when it raises none.
inline QString ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const core::Exception& e) {
        return e.Message();
    }
    return {};
}
