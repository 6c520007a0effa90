#pragma once

#include "LockHolder.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>

namespace reliability {

QByteArray RandomBytes(qsizetype size, std::uint32_t seed);
// The file with the page in its middle overwritten: not the first page, which holds the header
// and the schema, but one that holds rows or leads to them.
QByteArray WithMiddlePage(QByteArray file, const QByteArray& page);

// One fault on a table file of the working directory, put on when made and taken away by Heal or
// at the end: the file comes back byte for byte, with its own and its folder's marks, unlocked.
class FileFault {
public:
    enum class Kind {
        Missing,
        ReadOnlyFile,
        ReadOnlyFolder,
        Locked, // a write transaction of another program held past the busy timeout
        RandomBytes,
        Truncated,
        CutInsidePage, // 100 bytes short of its last page's end
        ZeroLength,
        MiddlePage, // the middle one of the table's pages overwritten with random bytes
        Fifo,       // in the file's place, things that are not a regular file
        Socket,
        Folder,
    };
    static constexpr Kind AllKinds[] = {
        Kind::Missing,     Kind::ReadOnlyFile, Kind::ReadOnlyFolder, Kind::Locked,
        Kind::RandomBytes, Kind::Truncated,    Kind::CutInsidePage,  Kind::ZeroLength,
        Kind::MiddlePage,  Kind::Fifo,         Kind::Socket,         Kind::Folder};

    FileFault(Kind kind, QString file);
    ~FileFault();
    FileFault(const FileFault&) = delete;
    FileFault& operator=(const FileFault&) = delete;

    void Heal();

    static const char* Name(Kind kind);
    // A read-only file or folder still opens, for reading only: only a write meets the fault.
    static bool Readable(Kind kind) {
        return kind == Kind::ReadOnlyFile || kind == Kind::ReadOnlyFolder;
    }
    static bool NotARegularFile(Kind kind) {
        return kind == Kind::Fifo || kind == Kind::Socket || kind == Kind::Folder;
    }

private:
    Kind kind_;
    QString file_;
    QByteArray original_;
    std::unique_ptr<LockHolder> lock_;
    int socket_ = -1;
    bool healed_ = false;
};

} // namespace reliability
