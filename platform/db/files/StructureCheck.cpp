/*
 * Runs TableFileCheck::Structure on a second thread, started at construction, and hands the
 * outcome to Take. The thread writes made_ and failure_, which are read after the join; stop_ goes
 * the other way, polled by SQLite's progress handler, whose non-zero answer interrupts the running
 * statement.
 */
#include "db/files/StructureCheck.h"

#include "db/files/FileConnection.h"
#include "db/files/TableFileCheck.h"

#include <memory>
#include <sqlite3.h>

namespace db {

StructureCheck::StructureCheck(Source source) : source_(std::move(source)) {
    thread_ = std::thread([this] { Run(); });
}

StructureCheck::~StructureCheck() {
    stop_ = true;
    Join();
}

void StructureCheck::Join() {
    owner_.Check();
    if (thread_.joinable())
        thread_.join();
}

bool StructureCheck::Take() {
    if (!Ended())
        stop_ = true;
    Join();
    if (failure_)
        std::rethrow_exception(failure_);
    return made_;
}

void StructureCheck::Run() noexcept {
    try {
        // Another file at the path is not this table's to check.
        const FileConnection::Handle db = FileConnection::Open(source_);
        if (db) {
            // A table closed meanwhile ends its check early.
            sqlite3_progress_handler(
                db.get(), 1000,
                [](void* stop) { return static_cast<std::atomic<bool>*>(stop)->load() ? 1 : 0; },
                &stop_);
            made_ = TableFileCheck::Structure(db.get(), source_.path);
        }
    } catch (...) {
        // An interrupted check throws too: with stop_ set its failure is dropped and made_ stays
        // false, so Take reports a check still to be made.
        if (!stop_)
            failure_ = std::current_exception();
    }
    ended_.store(true, std::memory_order_release);
}

} // namespace db
