#pragma once

#include <QString>
#include <cstdint>
#include <memory>

struct sqlite3;

namespace db {

// A connection of a background thread's own to the table file that the table's own connection
// opened, made the same way in (flags, busy timeout, extended result codes). Its cache holds 8
// pages: the rows' read and the structure check each walk a b-tree once, from its root to its
// leaves in order, so the pages from the root to the current leaf are all they need; more would
// only hold the rows twice while four tables load.
class FileConnection {
public:
    using Handle = std::unique_ptr<sqlite3, int (*)(sqlite3*)>;

    // The way in of the table's own connection, which the background one takes too.
    struct Target {
        QString path;
        int openFlags = 0;
        int busyTimeoutMs = 0;
        // The file the table's own connection opened: another file at the path is not opened.
        std::uint64_t device = 0, inode = 0;
    };

    // Called on the background thread the connection is for, which it first puts below the
    // window's thread. Null when the path no longer names that regular file (another file put
    // there, none, or something that is no regular file); raises the engine's error when SQLite
    // cannot open it. The kind is checked by the path's status, not by opening it: a FIFO put in
    // the file's place would block an open for good, and closing a descriptor of the file would
    // drop the locks that this process's connections hold on it.
    static Handle Open(const Target& target);
};

} // namespace db
