/*
 * Opens a file with the default SQLite VFS and moves its bytes in chunks. Read and Write return
 * false at the first call that does not succeed, and also when the open failed.
 */
#include "support/SqliteLayerFile.h"

#include <QFile>
#include <algorithm>

namespace testsupport {

// The members' order matters: vfs_ gives the size of memory_, and file_ points into it. The memory
// is zeroed, so pMethods is null unless xOpen sets it.
SqliteLayerFile::SqliteLayerFile(const QString& path, int flags)
    : name_(sqlite3_create_filename(QFile::encodeName(path).constData(), "", "", 0, nullptr)),
      vfs_(sqlite3_vfs_find(nullptr)), memory_(new char[vfs_->szOsFile]()),
      file_(reinterpret_cast<sqlite3_file*>(memory_.get())) {
    int given = 0;
    open_ = name_ != nullptr &&
            vfs_->xOpen(vfs_, name_.get(), file_, flags | SQLITE_OPEN_MAIN_DB, &given) == SQLITE_OK;
}

SqliteLayerFile::~SqliteLayerFile() {
    // Set even by an open that failed, which is then closed too.
    if (file_->pMethods != nullptr)
        file_->pMethods->xClose(file_);
}

bool SqliteLayerFile::Read(QByteArray& bytes) const {
    sqlite3_int64 size = 0;
    if (!open_ || file_->pMethods->xFileSize(file_, &size) != SQLITE_OK)
        return false;
    // A chunk that comes back short is not SQLITE_OK, so a file that shrinks meanwhile fails the
    // read.
    bytes = QByteArray(static_cast<qsizetype>(size), '\0');
    for (qsizetype at = 0; at < bytes.size(); at += Chunk)
        if (file_->pMethods->xRead(file_, bytes.data() + at, Length(bytes, at), at) != SQLITE_OK)
            return false;
    return true;
}

bool SqliteLayerFile::Write(const QByteArray& bytes) const {
    // Emptied first, so shorter contents leave no old tail behind.
    if (!open_ || file_->pMethods->xTruncate(file_, 0) != SQLITE_OK)
        return false;
    for (qsizetype at = 0; at < bytes.size(); at += Chunk)
        if (file_->pMethods->xWrite(file_, bytes.constData() + at, Length(bytes, at), at) !=
            SQLITE_OK)
            return false;
    return true;
}

// For 70000 bytes: 65536 at 0, then 4464 at 65536.
int SqliteLayerFile::Length(const QByteArray& bytes, qsizetype at) {
    return static_cast<int>(std::min(Chunk, bytes.size() - at));
}

} // namespace testsupport
