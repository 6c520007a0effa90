#include "db/server/ConnectionStop.h"

#include "db/EngineError.h"

#include <cerrno>
#include <sys/eventfd.h>
#include <unistd.h>

namespace db {

ConnectionStop::ConnectionStop() : event_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (event_ < 0)
        throw EngineError::Make(
            {QStringLiteral("The read could not be started."), qt_error_string(errno)});
}

ConnectionStop::~ConnectionStop() {
    ::close(event_);
}

void ConnectionStop::Request() noexcept {
    requested_ = true;
    const std::uint64_t one = 1;
    // Nonblocking: a counter already set is as good as set again.
    [[maybe_unused]] const ssize_t written = ::write(event_, &one, sizeof one);
}

} // namespace db
