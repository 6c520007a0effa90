/*
 * Replaces the global operator new and delete, keeping two atomic totals that all threads share:
 * the bytes in use and their highest value. Each form of new goes through Counted and each form of
 * delete through Uncounted, so both sides measure a block the same way. A HeapPeak notes the total
 * at its start and later reports the distance to the peak. Malloc's own figures are read
 * separately, on request.
 */
#include "support/HeapPeak.h"

#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define UNITSEL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define UNITSEL_ASAN 1
#endif
#endif
#ifdef UNITSEL_ASAN
// The sanitizer runtime's own count; declared here, since GCC ships no allocator_interface.h.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

std::atomic<std::size_t> inUse{0};
std::atomic<std::size_t> peak{0};

// Adds the block's usable size, which may exceed the size asked for, since delete can ask for that
// same figure without being told a size. A null block becomes bad_alloc here.
void* Counted(void* block) {
    if (block == nullptr)
        throw std::bad_alloc();
    const std::size_t now = inUse += malloc_usable_size(block);
    std::size_t high = peak.load(std::memory_order_relaxed);
    // A failed exchange reloads high, so the loop ends once this thread's total is stored or
    // another has stored a higher one: with now at 150 and high at 100, a rival's 200 stops it.
    while (now > high && !peak.compare_exchange_weak(high, now, std::memory_order_relaxed)) {
    }
    return block;
}

void Uncounted(void* block) noexcept {
    if (block == nullptr)
        return;
    // The size must be read before the block is freed.
    inUse -= malloc_usable_size(block);
    std::free(block);
}

void* Aligned(std::size_t size, std::align_val_t align) {
    const auto alignment = static_cast<std::size_t>(align);
    // The size is rounded up to a multiple of the alignment, as aligned_alloc asks: 100 bytes at
    // 64 become 163 / 64 * 64 = 128.
    return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
}

std::size_t MallocInUse() {
#ifdef UNITSEL_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    // Every arena's blocks and the large blocks that malloc maps on their own.
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

} // namespace

void* operator new(std::size_t size) {
    // Zero bytes must still give a block, while malloc(0) may return null, which Counted takes for
    // failure.
    return Counted(std::malloc(size ? size : 1));
}
void* operator new[](std::size_t size) {
    return Counted(std::malloc(size ? size : 1));
}
void* operator new(std::size_t size, std::align_val_t align) {
    return Counted(Aligned(size ? size : 1, align));
}
void* operator new[](std::size_t size, std::align_val_t align) {
    return Counted(Aligned(size ? size : 1, align));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return operator new(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return operator new[](size);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* block) noexcept {
    Uncounted(block);
}
void operator delete[](void* block) noexcept {
    Uncounted(block);
}
void operator delete(void* block, std::size_t) noexcept {
    Uncounted(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    Uncounted(block);
}
void operator delete(void* block, std::align_val_t) noexcept {
    Uncounted(block);
}
void operator delete[](void* block, std::align_val_t) noexcept {
    Uncounted(block);
}
void operator delete(void* block, std::size_t, std::align_val_t) noexcept {
    Uncounted(block);
}
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept {
    Uncounted(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
    Uncounted(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
    Uncounted(block);
}

namespace testsupport {

HeapPeak::HeapPeak() : start_(inUse.load()), mallocStart_(MallocInUse()) {
    // The peak is one for the whole program, so a new stretch also restarts it for a HeapPeak that
    // is still alive.
    peak = start_;
}

std::size_t HeapPeak::Above() const {
    const std::size_t high = peak.load();
    return high > start_ ? high - start_ : 0;
}

std::size_t HeapPeak::MallocAbove() const {
    const std::size_t now = MallocInUse();
    // The sizes are unsigned: a total now below the start gives 0 instead of wrapping round.
    return now > mallocStart_ ? now - mallocStart_ : 0;
}

} // namespace testsupport
