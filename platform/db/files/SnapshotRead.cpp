/*
 * Loads a table's rows into a snapshot on a background thread and lets the caller take over a read
 * still under way. Run leaves behind finished rows, a failure or the open read in rest_, and Take
 * joins the thread before it looks at any of them. Whichever thread reads the last row, Finish
 * ends the transaction and puts the rows in rows_.
 */
#include "db/files/SnapshotRead.h"

#include "db/Snapshot.h"
#include "db/files/FileConnection.h"
#include "db/files/SqliteError.h"

#include <QByteArray>
#include <QByteArrayView>
#include <sqlite3.h>

namespace db {

SnapshotRead::SnapshotRead(Source source) : source_(std::move(source)) {
    // Started in the body, when every member is initialised, because Run uses them at once.
    thread_ = std::thread([this] { Run(); });
}

SnapshotRead::~SnapshotRead() {
    // Set before leave_, because a read that breaks off on leave_ then asks stop_ whether to drop
    // its rows or keep them for Take.
    stop_ = true;
    leave_ = true;
    Snapshot::JoinReader(thread_, owner_, rows_);
}

std::shared_ptr<Snapshot> SnapshotRead::Take() {
    leave_ = true;
    Snapshot::JoinReader(thread_, owner_, rows_);
    if (rest_) {
        const std::unique_ptr<Rest> rest = std::move(rest_);
        // The snapshot was made on the thread just joined, so this thread must become its owner
        // before it appends rows.
        rest->rows->Adopt();
        try {
            // The statement was not reset, so the next step gives the row after the last one
            // appended. With no stop mark the read now runs to its end or to an error.
            Finish(*rest, ReadRows(rest->select.get(), *rest->rows, nullptr));
        } catch (...) {
            failure_ = std::current_exception();
        }
    }
    if (failure_)
        std::rethrow_exception(failure_);
    if (rows_)
        rows_->StartTextIndexes();
    return rows_;
}

int SnapshotRead::ReadRows(sqlite3_stmt* select, Snapshot& rows, const std::atomic<bool>* stop) {
    const int columns = rows.Columns();
    int rc;
    while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            SnapshotColumn& column = rows.Column(c);
            switch (sqlite3_column_type(select, c)) {
            case SQLITE_INTEGER:
                column.AddInteger(sqlite3_column_int64(select, c));
                break;
            case SQLITE_FLOAT:
                column.AddReal(sqlite3_column_double(select, c));
                break;
            case SQLITE_NULL:
                column.AddNull();
                break;
            case SQLITE_TEXT: {
                // The text is fetched before its length: sqlite3_column_bytes then counts the
                // bytes of the UTF-8 form.
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select, c));
                column.AddTextUtf8(QByteArrayView(text, sqlite3_column_bytes(select, c)));
                break;
            }
            default: {
                // A blob reads as text: the table layer knows no other kind of value.
                const auto* bytes = static_cast<const char*>(sqlite3_column_blob(select, c));
                column.AddTextUtf8(QByteArrayView(bytes, sqlite3_column_bytes(select, c)));
                break;
            }
            }
        }
        rows.EndRow();
        // Asked only after a whole row, so a read that is taken over never resumes inside one.
        // Relaxed order is enough, as the mark carries no data and the join hands over the rows.
        if (stop != nullptr && stop->load(std::memory_order_relaxed))
            return SQLITE_INTERRUPT;
    }
    return rc;
}

void SnapshotRead::Reserve(sqlite3_stmt* count, Snapshot& rows) {
    if (sqlite3_step(count) == SQLITE_ROW)
        rows.Reserve(static_cast<qsizetype>(sqlite3_column_int64(count, 0)));
    sqlite3_reset(count);
}

void SnapshotRead::Run() noexcept {
    try {
        Rest read{FileConnection::Open(source_.file), Statement(nullptr, sqlite3_finalize), {}};
        if (read.db) {
            const auto prepare = [&read, this](const QString& text) {
                const QByteArray sql = text.toUtf8();
                sqlite3_stmt* statement = nullptr;
                const int prc =
                    sqlite3_prepare_v2(read.db.get(), sql.constData(), static_cast<int>(sql.size()),
                                       &statement, nullptr);
                // Owned before the result is checked, so the throw below leaks nothing.
                Statement prepared(statement, sqlite3_finalize);
                if (prc != SQLITE_OK)
                    throw SqliteError::FromConnection(read.db.get(), prc, source_.file.path);
                return prepared;
            };
            read.select = prepare(source_.select);
            const Statement count = prepare(source_.count);

            // Counted and read in one transaction, so that the room made is the room the rows
            // take, also when the read is taken over part way.
            sqlite3_exec(read.db.get(), "BEGIN", nullptr, nullptr, nullptr);
            read.rows = std::make_shared<Snapshot>(source_.columns);
            Reserve(count.get(), *read.rows);
            const int rc = ReadRows(read.select.get(), *read.rows, &leave_);
            // The connection moves along with its transaction still open, so Take goes on in the
            // same state of the file that was counted.
            if (rc == SQLITE_INTERRUPT && !stop_)
                rest_ = std::make_unique<Rest>(std::move(read));
            else
                Finish(read, rc);
        }
    } catch (...) {
        failure_ = std::current_exception();
    }
    // Stored last, after the rows, the failure or the rest, so Ended is true on every way out of
    // the work.
    ended_.store(true, std::memory_order_release);
}

void SnapshotRead::Finish(Rest& read, int rc) {
    // Reset first, since a statement still running would hold the read open past the COMMIT.
    sqlite3_reset(read.select.get());
    sqlite3_exec(read.db.get(), "COMMIT", nullptr, nullptr, nullptr);
    if (stop_)
        return;
    if (rc != SQLITE_DONE)
        throw SqliteError::FromConnection(read.db.get(), rc, source_.file.path);
    read.rows->EndLoad();
    for (const int column : source_.indexed)
        read.rows->WantTextIndex(column);
    // Set last, so rows_ stays null if a step above throws or the read was stopped.
    rows_ = std::move(read.rows);
}

} // namespace db
