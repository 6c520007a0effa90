#include "db/files/FileConnection.h"

#include "db/files/SqliteError.h"

#include <QFile>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace db {

FileConnection::Handle FileConnection::Open(const Target& target) {
    // The window's thread comes first: on a machine of few cores the background reads and checks
    // would otherwise take its time while it builds and draws the windows. (On Linux a thread's
    // nice value is its own.)
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
    const QString& path = target.path;
    struct stat st{};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<std::uint64_t>(st.st_dev) != target.device ||
        static_cast<std::uint64_t>(st.st_ino) != target.inode)
        return {nullptr, sqlite3_close_v2};
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &raw, target.openFlags, nullptr);
    Handle db(raw, sqlite3_close_v2);
    if (rc != SQLITE_OK)
        throw SqliteError::FromConnection(db.get(), rc, path);
    sqlite3_busy_timeout(db.get(), target.busyTimeoutMs);
    sqlite3_extended_result_codes(db.get(), 1);
    sqlite3_exec(db.get(), "PRAGMA cache_size=8", nullptr, nullptr, nullptr);
    return db;
}

} // namespace db
