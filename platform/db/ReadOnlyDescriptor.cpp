/*
 * Opens a path once and sorts the outcome: a regular file held open, a failed open with its errno,
 * or something that is no regular file.
 */
#include "db/ReadOnlyDescriptor.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace db {

ReadOnlyDescriptor::ReadOnlyDescriptor(const QString& path) {
    fd_ = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
        error_ = errno;
        // A socket, or a folder on some systems, cannot be opened for reading at all.
        notRegular_ = error_ == ENXIO || error_ == EISDIR;
        return;
    }
    // Asking the descriptor, not the path, ensures that the file checked is the one later read.
    struct stat st{};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd_);
        fd_ = -1;
        notRegular_ = true;
        return;
    }
    regular_ = true;
}

ReadOnlyDescriptor::~ReadOnlyDescriptor() {
    if (fd_ >= 0)
        ::close(fd_);
}

QString ReadOnlyDescriptor::ErrorText() const {
    return QString::fromStdString(std::generic_category().message(error_));
}

int ReadOnlyDescriptor::Release() noexcept {
    const int fd = fd_;
    // Otherwise the destructor would close a descriptor that now belongs to another owner.
    fd_ = -1;
    return fd;
}

} // namespace db
