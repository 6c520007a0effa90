#pragma once

#include "db/OwningThread.h"
#include "db/files/FileConnection.h"

#include <QString>
#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <thread>
#include <vector>

struct sqlite3_stmt;

namespace db {

class Snapshot;

// Every row of a table file read into a fresh snapshot on a thread of its own, through an SQLite
// connection of its own that is opened, used and closed on that thread, so that opening a table
// does not wait for its rows. Nothing is shared with the thread while it runs but the stop mark:
// what it read is taken only once it has ended.
class SnapshotRead {
public:
    struct Source {
        FileConnection::Target file;
        QString select;  // the statement that reads every row in table order
        QString count;   // the statement that counts them
        int columns = 0; // of the statement
        // Columns looked up as the operator types: indexed once the rows are taken
        // (LookedUpFields).
        std::vector<int> indexed;
    };

    explicit SnapshotRead(Source source);
    // Stops the read where it is and waits for its thread.
    ~SnapshotRead();
    SnapshotRead(const SnapshotRead&) = delete;
    SnapshotRead& operator=(const SnapshotRead&) = delete;

    // Hands the rows over to the calling thread, the one that started the read (debug builds
    // assert it). A read still running leaves its thread at the next row and goes on here, at the
    // caller's priority rather than the background's (which an ordinary user cannot raise again).
    // The rows; or null when nothing was read because the path no longer names the file opened
    // (replaced, or no regular file any more); or the read's failure raised, the engine's message
    // as the table's own connection gives it.
    std::shared_ptr<Snapshot> Take();

    // The read itself, on any connection: the rows of a prepared statement appended to a snapshot
    // until the statement is done (SQLITE_DONE), fails (its code) or `stop` is set
    // (SQLITE_INTERRUPT). The statement is left to its owner to reset.
    static int ReadRows(sqlite3_stmt* select, Snapshot& rows, const std::atomic<bool>* stop);
    // Room made in a snapshot about to be loaded for the rows that a prepared count statement
    // counts (nothing if it fails: the read meets the fault itself). The statement is reset.
    static void Reserve(sqlite3_stmt* count, Snapshot& rows);

    // Whether the thread has done its work, asked from any thread without waiting: Take then
    // waits for no more than the thread's end.
    bool Ended() const { return ended_.load(std::memory_order_acquire); }

private:
    using Statement = std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)>;
    // A read left by its thread part way, to be ended by the thread that takes it.
    struct Rest {
        FileConnection::Handle db;
        Statement select;
        std::shared_ptr<Snapshot> rows;
    };

    void Run() noexcept;
    // The end of a read whose rows ran to `rc`: its transaction ended, the rows kept when whole.
    void Finish(Rest& read, int rc);

    const Source source_;
    std::atomic<bool> stop_ = false;  // the read is not wanted any more
    std::atomic<bool> leave_ = false; // the thread is to leave at the next row (stopped or taken)
    // Written by the thread, read once it has been joined.
    std::shared_ptr<Snapshot> rows_;
    std::exception_ptr failure_;
    std::unique_ptr<Rest> rest_;
    std::atomic<bool> ended_ = false;
    std::thread thread_;
    [[no_unique_address]] OwningThread owner_;
};

} // namespace db
