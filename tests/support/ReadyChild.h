#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace testsupport {

// A helper process that tells it is ready by writing one line to a file descriptor named on its
// command line (Xvfb's -displayfd, dbus-daemon's --print-address). Made, it has written the line
// or ended; it keeps none of the run's output channels, and goes when this object does, or with
// the process at the latest.
class ReadyChild {
public:
    // The program and its arguments, each "%fd" in them standing for the descriptor's number.
    explicit ReadyChild(std::vector<std::string> command);
    ~ReadyChild();
    ReadyChild(const ReadyChild&) = delete;
    ReadyChild& operator=(const ReadyChild&) = delete;

    // What it wrote, without the line's end; empty when it ended without a line.
    const std::string& Line() const { return line_; }

private:
    pid_t pid_ = -1;
    std::string line_;
};

} // namespace testsupport
