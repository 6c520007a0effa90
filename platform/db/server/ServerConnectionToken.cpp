// The write token: whether a write is on the server, a write whose answer was lost settled, and
// the check that a connection made again is on a server that has this desk's last write.

#include "db/EngineError.h"
#include "db/server/ServerConnection.h"
#include "db/server/ServerConnectionText.h"

#include <libpq-fe.h>
#include <utility>

namespace db {

using namespace connectiontext;

bool ServerConnection::Stored(const QByteArray& token) {
    // The token goes in again: where the lost write's transaction still runs, this waits for its
    // end, so that it cannot commit after the answer given here. The look is rolled back: it
    // commits nothing (so waits for no standby), and a token found stays for the next look.
    const bool own = !inTransaction_;
    if (own)
        Begin({});
    try {
        const ServerResult result = Exec("SELECT \"unitselection_stored\"($1)", {token}, {});
        const bool stored = PQgetvalue(result.get(), 0, 0)[0] == 't';
        if (own)
            Rollback();
        return stored;
    } catch (...) {
        if (own)
            Rollback();
        throw;
    }
}

void ServerConnection::SettleEarlierWrite(Unsettled& earlier) {
    lacking_ = false;
    bool stored = false;
    try {
        stored = Stored(earlier.token);
    } catch (const core::Exception&) {
        // Its server process may still be waiting for a standby, holding the write's locks.
        if (const QStringList standby = StandbyWords(earlier.backend); !standby.isEmpty())
            throw EngineError::Make(standby);
        throw;
    }
    // Not found is an answer only from a server that has the write before it (which that write
    // removed the token of, where it was stored); elsewhere the write stays unsettled.
    if (!stored && verify_ && Checkable() && !Stored(stored_))
        ThrowLacking();
    verify_ = false;
    if (stored) {
        alreadyStored_ = std::move(earlier.rows);
        stored_ = earlier.token;
        storedAt_ = std::chrono::steady_clock::now();
    }
    unsettled_.reset();
}

void ServerConnection::CheckLastWriteHere() {
    if (!inTransaction_)
        ConnectToSend({});
    if (!verify_ || !tokens_)
        return;
    if (unsettled_ && !inTransaction_) {
        SettleEarlierWrite(*unsettled_);
        return;
    }
    lacking_ = false;
    if (Checkable() && !Stored(stored_))
        ThrowLacking();
    verify_ = false;
}

bool ServerConnection::Checkable() const {
    // Every write removes the tokens left for a day (by desks that ended): an older one proves
    // nothing by its absence.
    return tokens_ && !stored_.isEmpty() &&
           std::chrono::steady_clock::now() - storedAt_ < std::chrono::hours(20);
}

void ServerConnection::ThrowLacking() {
    lacking_ = true;
    const QString server =
        QStringLiteral("Server: %1:%2")
            .arg(QString::fromUtf8(PQhost(conn_.get())), QString::fromUtf8(PQport(conn_.get())));
    Rollback();
    throw EngineError::Make(
        {QStringLiteral("The database server lacks rows that this desk stored: nothing is stored "
                        "on it."),
         QStringLiteral("Stop the office's work and call the administrator: this server may have "
                        "taken over without the last writes of the server before it."),
         server});
}

void ServerConnection::SettleLostCommit(const QByteArray& token, std::vector<NotedRow> rows,
                                        const QStringList& tableLine, int backend) {
    const QString lost = lost_;
    unsettled_ = Unsettled{token, std::move(rows), backend};
    try {
        SettleEarlierWrite(*unsettled_);
    } catch (const core::Exception&) {
        if (lacking_)
            throw;
        const QStringList standby = StandbyWords(backend);
        lost_ = lost;
        conn_.reset();
        if (!standby.isEmpty())
            throw EngineError::Make(standby + tableLine);
        ThrowUnreachable(tableLine + QStringList{QStringLiteral(
                                         "Whether the rows were stored is not known yet: the "
                                         "same confirm, once the server answers, stores them "
                                         "only if they were not.")});
    }
    // Settled: this write itself, not one to come, is the one that was stored or not.
    alreadyStored_.reset();
    if (stored_ == token)
        return;
    lost_ = lost;
    conn_.reset();
    ThrowUnreachable(tableLine + QStringList{QStringLiteral("Nothing was stored.")});
}

} // namespace db
