#pragma once

#include <cstddef>

namespace testsupport {

// The most memory that operator new had handed out and not yet taken back, over a stretch of a
// test program that links HeapPeak.cpp (it replaces the global operator new and delete, counting
// every thread's blocks). What the C library's malloc hands out directly (Qt's containers, for one)
// is not counted there; MallocAbove tells what of it is kept, as the allocator itself counts it.
class HeapPeak {
public:
    // Starts a stretch: its peak is counted from what is in use now.
    HeapPeak();
    // Bytes above the stretch's start at its highest point so far.
    std::size_t Above() const;
    // Bytes above the stretch's start that malloc has handed out and not taken back now, every
    // block of the program's included; read from AddressSanitizer's allocator in a sanitizer
    // build, where the C library's own counts stay still.
    std::size_t MallocAbove() const;

private:
    std::size_t start_;
    std::size_t mallocStart_;
};

} // namespace testsupport
