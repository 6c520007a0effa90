#pragma once

#include <cassert>
#include <thread>

namespace db {

// The thread that may use one of the engine's one-thread objects (a component, a text pool with
// its holders' count, a background read): the one that made it, or the one it was handed over to.
// Debug builds assert it at each use; other builds keep and check nothing.
class OwningThread {
public:
    void Check() const noexcept {
#ifndef NDEBUG
        assert(owner_ == std::this_thread::get_id() &&
               "an object of the table engine used from another thread than its own");
#endif
    }
    // The calling thread takes the object over, whole, once the thread that had it has ended.
    void Adopt() noexcept {
#ifndef NDEBUG
        owner_ = std::this_thread::get_id();
#endif
    }

private:
#ifndef NDEBUG
    std::thread::id owner_ = std::this_thread::get_id();
#endif
};

} // namespace db
