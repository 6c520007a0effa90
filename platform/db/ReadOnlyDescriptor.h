#pragma once

#include <QString>

namespace db {

// A file opened for reading that never makes the caller wait: a FIFO, socket or device in a
// table's place would block an ordinary open or read for good, so the file is opened
// non-blocking and its kind is checked on the open descriptor before anything is read.
class ReadOnlyDescriptor {
public:
    explicit ReadOnlyDescriptor(const QString& path);
    ~ReadOnlyDescriptor();
    ReadOnlyDescriptor(const ReadOnlyDescriptor&) = delete;
    ReadOnlyDescriptor& operator=(const ReadOnlyDescriptor&) = delete;

    // Whether the path names a regular file that is now open. When it does not, Failed() tells a
    // path that could not be opened at all (ErrorText() says why) from one that is no regular file.
    bool IsRegularFile() const noexcept { return regular_; }
    bool Failed() const noexcept { return fd_ < 0 && !notRegular_; }
    QString ErrorText() const;

    int Get() const noexcept { return fd_; }
    // Hands the descriptor to a new owner, such as a QFile opened with AutoCloseHandle.
    int Release() noexcept;

private:
    int fd_ = -1;
    int error_ = 0;
    bool regular_ = false;
    bool notRegular_ = false;
};

} // namespace db
