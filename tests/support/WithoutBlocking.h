#pragma once

#include <QString>
#include <functional>

namespace testsupport {

// Runs an action that must not block on a FIFO at the path, and gives the message of the error it
// raised ("" for none). Should the action wait after all, a writer comes and goes after a while,
// so that the wait ends and the test fails instead of hanging.
QString ErrorWithoutBlocking(const QString& fifo, const std::function<void()>& action);

} // namespace testsupport
