// Statements and transactions: a statement run and its refusal described, a write begun with its
// token, committed, or rolled back.

#include "db/EngineError.h"
#include "db/server/ServerConnection.h"
#include "db/server/ServerConnectionText.h"

#include <QUuid>
#include <libpq-fe.h>
#include <utility>

namespace db {

using namespace connectiontext;

ServerResult ServerConnection::Run(const char* sql, const ServerParams& params,
                                   const QString& table, int format) {
    const QStringList tableLine =
        table.isEmpty() ? QStringList() : QStringList{QStringLiteral("Table: %1").arg(table)};
    ConnectToSend(tableLine);
    ServerResult result = Send(sql, params, format);
    ThrowIfLost(result.get(), tableLine);
    const ExecStatusType status = PQresultStatus(result.get());
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
        return result;
    // A lock held past the timeout by a commit that waits for a missing standby is not another
    // desk's write: the words say what the administrator does.
    const char* state = PQresultErrorField(result.get(), PG_DIAG_SQLSTATE);
    if (state != nullptr && qstrcmp(state, "55P03") == 0)
        if (const QStringList standby = StandbyWords(0); !standby.isEmpty())
            throw EngineError::Make(standby + Describe(result.get(), table).mid(1));
    throw EngineError::Make(Describe(result.get(), table));
}

ServerResult ServerConnection::Exec(const char* sql, const ServerParams& params,
                                    const QString& table) {
    return Run(sql, params, table, 0);
}

ServerResult ServerConnection::ExecBinary(const char* sql, const ServerParams& params,
                                          const QString& table) {
    return Run(sql, params, table, 1);
}

void ServerConnection::Begin(const QString& table, const char* sql) {
    Exec(sql, {}, table);
    inTransaction_ = true;
}

void ServerConnection::BeginWrite(const QString& table) {
    CheckLastWriteHere();
    if (unsettled_)
        SettleEarlierWrite(*unsettled_);
    Begin(table);
    rows_.clear();
    // Whatever fails from here on ends the transaction at once: none is left for the next write.
    try {
        // The server may have changed while the write began: checked again in its transaction.
        CheckLastWriteHere();
        if (!tokens_)
            return; // tables made before the tokens were
        token_ = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
        // The token of the last write known stored goes in the same statement.
        Exec("SELECT \"unitselection_write\"($1, $2)",
             {token_, stored_.isEmpty() ? std::nullopt : std::optional<QByteArray>(stored_)},
             table);
    } catch (...) {
        Rollback();
        throw;
    }
}

void ServerConnection::NoteRow(const QString& table, const ServerParams& row) {
    if (!token_.isEmpty())
        rows_.push_back({table, row});
}

void ServerConnection::Commit(const QString& table) {
    const QStringList tableLine{QStringLiteral("Table: %1").arg(table)};
    if (alreadyStored_ && !token_.isEmpty()) {
        const bool again = !rows_.empty() && *alreadyStored_ == rows_;
        alreadyStored_.reset();
        if (again) {
            Rollback(); // the same rows, stored by the write whose answer was lost
            return;
        }
    }
    if (inTransaction_ && (!conn_ || PQstatus(conn_.get()) != CONNECTION_OK)) {
        Rollback();
        ThrowUnreachable(tableLine + QStringList{QStringLiteral("Nothing was stored.")});
    }
    if (!conn_)
        Connect();
    // Its server process, which may go on waiting for a standby after the answer is lost.
    const int backend = PQbackendPID(conn_.get());
    ServerResult result = Send("COMMIT", {}, 0);
    const bool wasInTransaction = std::exchange(inTransaction_, false);
    const QByteArray token = std::exchange(token_, {});
    std::vector<NotedRow> rows = std::exchange(rows_, {});
    if (LostWith(result.get(), conn_.get())) {
        if (conn_)
            Drop(Lines(PQerrorMessage(conn_.get())).join(u'\n'));
        if (!wasInTransaction || token.isEmpty())
            ThrowUnreachable(tableLine + QStringList{QStringLiteral(
                                             "Whether the rows were stored is not known.")});
        SettleLostCommit(token, std::move(rows), tableLine, backend);
        return;
    }
    if (PQresultStatus(result.get()) != PGRES_COMMAND_OK)
        throw EngineError::Make(QStringList{QStringLiteral("The rows could not be stored.")} +
                                Describe(result.get(), table));
    // A transaction that an earlier statement aborted answers COMMIT with ROLLBACK.
    if (qstrcmp(PQcmdStatus(result.get()), "COMMIT") != 0)
        throw EngineError::Make({QStringLiteral("The rows could not be stored."),
                                 QStringLiteral("PostgreSQL: the transaction was rolled back"),
                                 QStringLiteral("Table: %1").arg(table)});
    if (!token.isEmpty()) {
        stored_ = token;
        storedAt_ = std::chrono::steady_clock::now();
    }
}

void ServerConnection::Rollback() noexcept {
    if (inTransaction_ && conn_ && PQstatus(conn_.get()) == CONNECTION_OK) {
        const ServerResult result = Send("ROLLBACK", {}, 0);
        if (conn_ && LostWith(result.get(), conn_.get()))
            conn_.reset();
    }
    inTransaction_ = false;
    token_.clear();
    rows_.clear();
}

} // namespace db
