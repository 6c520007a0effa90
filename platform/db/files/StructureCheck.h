#pragma once

#include "db/OwningThread.h"
#include "db/files/FileConnection.h"

#include <QString>
#include <atomic>
#include <cstdint>
#include <exception>
#include <thread>

namespace db {

// The structure check of a table file (TableFileCheck::Structure) made on a thread of its own,
// through a connection of its own, beside the first read of the file's rows: the rows are served
// only once both have ended, and the check's failure is the table's error.
class StructureCheck {
public:
    using Source = FileConnection::Target;

    explicit StructureCheck(Source source);
    // Stops the check where it is and waits for its thread.
    ~StructureCheck();
    StructureCheck(const StructureCheck&) = delete;
    StructureCheck& operator=(const StructureCheck&) = delete;

    // Waits for the check to end on the thread that started it; raises its failure. False when
    // the check could not be made (the file locked past the busy timeout, or no longer the file
    // opened): it is still to be made. A check still running is stopped, to be made again by the
    // caller at its own priority: its thread runs after the window's, which an ordinary user
    // cannot undo, and a single statement cannot be handed over part way.
    bool Take();

    // Whether the thread has done its work, asked from any thread without waiting: Take then
    // waits for no more than the thread's end.
    bool Ended() const { return ended_.load(std::memory_order_acquire); }

private:
    void Run() noexcept;
    void Join();

    const Source source_;
    std::atomic<bool> stop_ = false;
    // Written by the thread, read once it has been joined.
    std::exception_ptr failure_;
    bool made_ = false;
    std::atomic<bool> ended_ = false;
    std::thread thread_;
    [[no_unique_address]] OwningThread owner_;
};

} // namespace db
