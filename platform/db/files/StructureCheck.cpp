#include "db/files/StructureCheck.h"

#include "db/files/SqliteError.h"
#include "db/files/TableFileCheck.h"

#include <QFile>
#include <memory>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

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

void StructureCheck::Take() {
    Join();
    if (failure_)
        std::rethrow_exception(failure_);
}

void StructureCheck::Run() noexcept {
    // Below the window's thread, as the rows' read is.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
    try {
        // Checked by the path's status, not by opening it: a FIFO in the file's place would block
        // the open. Another file at the path is not this table's to check.
        struct stat st{};
        if (::stat(QFile::encodeName(source_.path).constData(), &st) != 0 || !S_ISREG(st.st_mode) ||
            static_cast<std::uint64_t>(st.st_dev) != source_.device ||
            static_cast<std::uint64_t>(st.st_ino) != source_.inode)
            return;
        sqlite3* raw = nullptr;
        const int orc =
            sqlite3_open_v2(source_.path.toUtf8().constData(), &raw, source_.openFlags, nullptr);
        const std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(raw, sqlite3_close_v2);
        if (orc != SQLITE_OK)
            throw SqliteError::FromConnection(db.get(), orc, source_.path);
        sqlite3_busy_timeout(db.get(), source_.busyTimeoutMs);
        sqlite3_extended_result_codes(db.get(), 1);
        // The check reads every page once: a small cache does.
        sqlite3_exec(db.get(), "PRAGMA cache_size=64", nullptr, nullptr, nullptr);
        // A table closed meanwhile ends its check early.
        sqlite3_progress_handler(
            db.get(), 1000,
            [](void* stop) { return static_cast<std::atomic<bool>*>(stop)->load() ? 1 : 0; },
            &stop_);
        TableFileCheck::Structure(db.get(), source_.path);
    } catch (...) {
        if (!stop_)
            failure_ = std::current_exception();
    }
}

} // namespace db
