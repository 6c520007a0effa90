#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <sqlite3.h>

namespace testsupport {

// A file opened through SQLite's own file layer, not an ordinary descriptor: closing any
// descriptor of a file ends every POSIX lock this process holds on it, those of the engine's
// connections among them, and another program's lock would then go through beside a read of the
// engine's still under way. SQLite's layer keeps such a descriptor open until the process's last
// lock on the file is gone.
class SqliteLayerFile {
public:
    // flags: SQLITE_OPEN_READONLY, or SQLITE_OPEN_READWRITE with SQLITE_OPEN_CREATE.
    SqliteLayerFile(const QString& path, int flags);
    ~SqliteLayerFile();
    SqliteLayerFile(const SqliteLayerFile&) = delete;
    SqliteLayerFile& operator=(const SqliteLayerFile&) = delete;

    bool Open() const { return open_; }
    // Every byte of the file; false where it cannot be read.
    bool Read(QByteArray& bytes) const;
    // The file's bytes replaced by these; false where they cannot all be written.
    bool Write(const QByteArray& bytes) const;

private:
    // The layer moves a database's pages, never much more at once.
    static constexpr qsizetype Chunk = 65536;
    static int Length(const QByteArray& bytes, qsizetype at);

    struct FilenameFree {
        void operator()(const char* name) const { sqlite3_free_filename(const_cast<char*>(name)); }
    };

    // The layer reads the name again until the file is closed (and past its end for URI
    // parameters), so it is made the layer's way and kept as long as the file.
    std::unique_ptr<const char, FilenameFree> name_;
    sqlite3_vfs* vfs_;
    std::unique_ptr<char[]> memory_;
    sqlite3_file* file_;
    bool open_ = false;
};

} // namespace testsupport
