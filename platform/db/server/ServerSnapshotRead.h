#pragma once

#include "db/FieldDef.h"
#include "db/OwningThread.h"
#include "db/server/ConnectionStop.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <memory>
#include <thread>

namespace db {

class ServerConnection;
class Snapshot;
class SnapshotColumn;

// Every row of a table on the server read into a fresh snapshot, in table order, streamed as the
// server sends it (COPY), so that no whole result is held beside the snapshot. Made with a source,
// it reads on a thread of its own through a connection of its own, so that opening a table does
// not wait for its rows; what it read is taken only once its thread has ended.
class ServerSnapshotRead {
public:
    struct Source {
        QString url;
        std::chrono::milliseconds deadline{0};
        QString table;
        QList<FieldDef> fields;
    };
    struct Rows {
        std::shared_ptr<Snapshot> snapshot;
        std::int64_t lastOrder = 0;  // the highest ordering number read
        std::int64_t generation = 0; // the change table's, in the same view of the table
    };

    explicit ServerSnapshotRead(Source source);
    // Stops the read where it is and waits for its thread.
    ~ServerSnapshotRead();
    ServerSnapshotRead(const ServerSnapshotRead&) = delete;
    ServerSnapshotRead& operator=(const ServerSnapshotRead&) = delete;

    // Waits for the read to end, and hands its rows over to the calling thread, the one that
    // started the read (debug builds assert it): the rows, or the read's failure raised.
    Rows Take();

    // The read itself on a connection: the generation and every row in one view of the table
    // (a repeatable-read transaction of its own, or the one the connection is in). Empty rows
    // when the connection's stop was requested.
    static Rows Read(ServerConnection& connection, const Source& source);
    // One value in PostgreSQL's text form into a snapshot column, by the field's type; a value
    // that does not read as its type (a column of a type the program does not know) is kept as
    // text.
    static void AddCell(SnapshotColumn& column, const FieldDef& field, const char* text,
                        int length);

    // Whether the thread has done its work, asked from any thread without waiting: Take then
    // waits for no more than the thread's end.
    bool Ended() const { return ended_.load(std::memory_order_acquire); }

private:
    void Run() noexcept;

    const Source source_;
    ConnectionStop stop_;
    // Written by the thread, read once it has been joined.
    Rows rows_;
    std::exception_ptr failure_;
    std::atomic<bool> ended_ = false;
    std::thread thread_;
    [[no_unique_address]] OwningThread owner_;
};

} // namespace db
