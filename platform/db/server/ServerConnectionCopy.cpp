// COPY both ways: rows sent to the server and their end, or cancelled; rows read as they arrive.

#include "db/EngineError.h"
#include "db/server/ConnectionStop.h"
#include "db/server/ServerConnection.h"
#include "db/server/ServerConnectionText.h"

#include <libpq-fe.h>
#include <poll.h>

namespace db {

using namespace connectiontext;

// Opens the sending side: on success the connection stays in COPY mode, so only CopyData may
// follow, until CopyEnd or CopyCancel takes the statement's result and frees the connection for
// the next one. A refusal, such as a missing table, raises here before a row is sent.
void ServerConnection::CopyBegin(const QByteArray& sql, const QString& table) {
    ConnectToSend({QStringLiteral("Table: %1").arg(table)});
    ServerResult result = Send(sql.constData(), {}, 0);
    ThrowIfLost(result.get(), {QStringLiteral("Table: %1").arg(table)});
    if (PQresultStatus(result.get()) != PGRES_COPY_IN)
        throw EngineError::Make(Describe(result.get(), table));
}

// `put` may run several times for one call: at 0 libpq has queued nothing, so the same bytes are
// offered again after a flush; at 1 they are queued and must not be offered twice.
void ServerConnection::PutCopy(const std::function<int()>& put, const QString& table) {
    for (;;) {
        if (!conn_)
            ThrowUnreachable({QStringLiteral("Table: %1").arg(table)});
        const int sent = put();
        if (sent < 0)
            throw EngineError::Make(Describe(nullptr, table));
        if (sent == 1)
            break;
        // The send buffer is full: wait until the server takes some of it.
        if (!FlushAll())
            ThrowUnreachable({QStringLiteral("Table: %1").arg(table)});
    }
    // Taken by libpq is not yet sent: without this flush, rows would pile up in its buffer and the
    // end of the COPY might never leave.
    if (!FlushAll())
        ThrowUnreachable({QStringLiteral("Table: %1").arg(table)});
}

void ServerConnection::CopyData(const QByteArray& rows, const QString& table) {
    PutCopy(
        [&] { return PQputCopyData(conn_.get(), rows.constData(), static_cast<int>(rows.size())); },
        table);
}

void ServerConnection::CopyEnd(const QString& table) {
    PutCopy([&] { return PQputCopyEnd(conn_.get(), nullptr); }, table);
    // The server reports a bad row only in this result, after the end is sent, so CopyData
    // returning normally does not mean that its rows were accepted.
    const ServerResult result = Collect();
    ThrowIfLost(result.get(), {QStringLiteral("Table: %1").arg(table)});
    if (PQresultStatus(result.get()) != PGRES_COMMAND_OK)
        throw EngineError::Make(Describe(result.get(), table));
}

bool ServerConnection::CopyOut(const QByteArray& sql, const QString& table,
                               const std::function<void(const char* line, int length)>& row) {
    const QStringList tableLine{QStringLiteral("Table: %1").arg(table)};
    ConnectToSend(tableLine);
    {
        const ServerResult begun = Send(sql.constData(), {}, 0);
        ThrowIfLost(begun.get(), tableLine);
        if (PQresultStatus(begun.get()) != PGRES_COPY_OUT)
            throw EngineError::Make(Describe(begun.get(), table));
    }
    for (;;) {
        // Asked before each row, since rows that libpq already holds are read without reaching
        // WaitSocket. Rows handed over before the stop stay with the caller.
        if (stop_ != nullptr && stop_->Requested()) {
            DropAfter(Wait::Stopped);
            return false;
        }
        char* line = nullptr;
        // The last argument, 1, keeps the call from blocking: 0 means no whole row has arrived,
        // and the deadline is kept by WaitSocket instead.
        const int length = PQgetCopyData(conn_.get(), &line, 1);
        if (length > 0) {
            row(line, length);
            PQfreemem(line);
            continue;
        }
        if (length == -1)
            break; // the end of the rows: the statement's own result follows
        // A length of -2 is a failure, so there is nothing to wait for: Ready leads straight to
        // the drop below.
        const Wait wait = length < -1 ? Wait::Ready : WaitSocket(POLLIN);
        if (wait == Wait::Stopped) {
            DropAfter(wait);
            return false;
        }
        if (wait != Wait::Ready) {
            DropAfter(wait);
            ThrowUnreachable(tableLine);
        }
        if (length < -1 || PQconsumeInput(conn_.get()) == 0) {
            Drop(Lines(PQerrorMessage(conn_.get())).join(u'\n'));
            ThrowUnreachable(tableLine);
        }
    }
    // The server can still fail after its last row, so rows already handed to `row` count as
    // complete only when this returns true.
    const ServerResult result = Collect();
    ThrowIfLost(result.get(), tableLine);
    if (PQresultStatus(result.get()) != PGRES_COMMAND_OK)
        throw EngineError::Make(Describe(result.get(), table));
    return true;
}

void ServerConnection::CopyCancel() noexcept {
    if (!conn_ || PQstatus(conn_.get()) != CONNECTION_OK)
        return;
    // The end may not fit in the send buffer at once: sent as the server takes what is there.
    for (;;) {
        // Ending with an error text makes the server fail the COPY, so none of its rows are kept.
        const int put = PQputCopyEnd(conn_.get(), "cancelled");
        if (put == 1)
            break;
        if (put < 0 || !FlushAll()) {
            conn_.reset();
            return;
        }
    }
    // The failure is expected and its result discarded, but it must be taken before a ROLLBACK can
    // be sent.
    if (FlushAll())
        Collect();
}

} // namespace db
