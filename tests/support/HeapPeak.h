#pragma once

#include <cstddef>

namespace testsupport {

// The most memory that operator new had handed out and not yet taken back, over a stretch of a
// test program that links HeapPeak.cpp (it replaces the global operator new and delete, counting
// every thread's blocks). What the C library's malloc hands out directly is not counted.
class HeapPeak {
public:
    // Starts a stretch: its peak is counted from what is in use now.
    HeapPeak();
    // Bytes above the stretch's start at its highest point so far.
    std::size_t Above() const;

private:
    std::size_t start_;
};

} // namespace testsupport
