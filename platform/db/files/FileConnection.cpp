#include "db/files/FileConnection.h"

#include "db/files/SqliteError.h"

#include <QFile>
#include <sqlite3.h>
#include <sys/stat.h>

namespace db {

FileConnection::Handle FileConnection::Open(const QString& path, int openFlags, int busyTimeoutMs,
                                            std::uint64_t device, std::uint64_t inode) {
    struct stat st{};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<std::uint64_t>(st.st_dev) != device ||
        static_cast<std::uint64_t>(st.st_ino) != inode)
        return {nullptr, sqlite3_close_v2};
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &raw, openFlags, nullptr);
    Handle db(raw, sqlite3_close_v2);
    if (rc != SQLITE_OK)
        throw SqliteError::FromConnection(db.get(), rc, path);
    sqlite3_busy_timeout(db.get(), busyTimeoutMs);
    sqlite3_extended_result_codes(db.get(), 1);
    sqlite3_exec(db.get(), "PRAGMA cache_size=8", nullptr, nullptr, nullptr);
    return db;
}

} // namespace db
