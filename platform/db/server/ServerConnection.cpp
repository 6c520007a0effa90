#include "db/server/ServerConnection.h"

#include "db/EngineError.h"

#include <libpq-fe.h>

namespace db {
namespace {

// The files' busy timeout: a lock held longer by another desk is reported, never waited out.
constexpr const char* SessionSettings = "SET lock_timeout = '2s'";

QStringList Lines(const char* text) {
    QStringList lines;
    for (const QString& line : QString::fromUtf8(text).split(u'\n', Qt::SkipEmptyParts))
        if (const QString trimmed = line.trimmed(); !trimmed.isEmpty())
            lines << trimmed;
    return lines;
}

const QString Unreachable = QStringLiteral("The database server cannot be reached.");

} // namespace

ServerConnection::ServerConnection(QString url) : url_(std::move(url)), conn_(nullptr, PQfinish) {}

ServerConnection::~ServerConnection() = default;

void ServerConnection::ThrowUnreachable() const {
    QStringList lines{Unreachable};
    if (conn_)
        lines << Lines(PQerrorMessage(conn_.get()));
    throw EngineError::Make(lines);
}

void ServerConnection::Connect() {
    if (conn_ && PQstatus(conn_.get()) == CONNECTION_OK)
        return;
    // A lost connection's transaction is gone with it.
    inTransaction_ = false;
    const QByteArray url = url_.toUtf8();
    // Given before the URL, so that the URL's own settings win.
    const char* keywords[] = {"connect_timeout", "application_name", "client_encoding", "dbname",
                              nullptr};
    const char* values[] = {"10", "unitselection", "UTF8", url.constData(), nullptr};
    conn_.reset(PQconnectdbParams(keywords, values, 1));
    if (!conn_ || PQstatus(conn_.get()) != CONNECTION_OK)
        ThrowUnreachable();
    ++session_;
    ServerResult settings(PQexec(conn_.get(), SessionSettings), PQclear);
    if (PQresultStatus(settings.get()) != PGRES_COMMAND_OK)
        throw EngineError::Make(Describe(settings.get(), {}));
}

QStringList ServerConnection::Describe(const pg_result* result, const QString& table) const {
    QStringList lines;
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const QByteArray code = state ? QByteArray(state) : QByteArray();
    if (!conn_ || PQstatus(conn_.get()) != CONNECTION_OK || code.startsWith("08") ||
        code.startsWith("57P"))
        lines << Unreachable;
    else if (code == "55P03" || code == "40P01")
        lines << QStringLiteral("The table file is locked by another program.");
    else if (code == "42501" || code == "25006")
        lines << QStringLiteral("The table can only be read.");
    else if (code == "42P01")
        lines << QStringLiteral("The table does not exist on the database server.");
    const char* primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    if (primary != nullptr)
        lines << QStringLiteral("PostgreSQL: %1 (%2)")
                     .arg(QString::fromUtf8(primary), QString::fromLatin1(code));
    else if (conn_)
        lines << Lines(PQerrorMessage(conn_.get()));
    if (!table.isEmpty())
        lines << QStringLiteral("Table: %1").arg(table);
    return lines;
}

ServerResult ServerConnection::Run(const char* sql, const ServerParams& params,
                                   const QString& table, int format) {
    if (!inTransaction_)
        Connect();
    else if (PQstatus(conn_.get()) != CONNECTION_OK)
        ThrowUnreachable(); // the transaction is lost: never continued on a new connection
    std::vector<const char*> values;
    std::vector<int> lengths;
    values.reserve(params.size());
    lengths.reserve(params.size());
    for (const auto& p : params) {
        values.push_back(p ? p->constData() : nullptr);
        lengths.push_back(p ? static_cast<int>(p->size()) : 0);
    }
    ServerResult result(PQexecParams(conn_.get(), sql, static_cast<int>(params.size()), nullptr,
                                     values.data(), lengths.data(), nullptr, format),
                        PQclear);
    const ExecStatusType status = PQresultStatus(result.get());
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
        return result;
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

void ServerConnection::Begin(const QString& table) {
    Exec("BEGIN", {}, table);
    inTransaction_ = true;
}

void ServerConnection::Commit(const QString& table) {
    try {
        const ServerResult result = Exec("COMMIT", {}, table);
        // A transaction that an earlier statement aborted answers COMMIT with ROLLBACK.
        if (qstrcmp(PQcmdStatus(result.get()), "COMMIT") != 0)
            throw EngineError::Make({QStringLiteral("The rows could not be stored."),
                                     QStringLiteral("PostgreSQL: the transaction was rolled back"),
                                     QStringLiteral("Table: %1").arg(table)});
    } catch (...) {
        Rollback();
        throw;
    }
    inTransaction_ = false;
}

void ServerConnection::Rollback() noexcept {
    if (inTransaction_ && conn_ && PQstatus(conn_.get()) == CONNECTION_OK)
        PQclear(PQexec(conn_.get(), "ROLLBACK"));
    inTransaction_ = false;
}

void ServerConnection::CopyBegin(const QByteArray& sql, const QString& table) {
    Connect();
    ServerResult result(PQexec(conn_.get(), sql.constData()), PQclear);
    if (PQresultStatus(result.get()) != PGRES_COPY_IN)
        throw EngineError::Make(Describe(result.get(), table));
}

void ServerConnection::CopyData(const QByteArray& rows, const QString& table) {
    if (PQputCopyData(conn_.get(), rows.constData(), static_cast<int>(rows.size())) != 1)
        throw EngineError::Make(Describe(nullptr, table));
}

void ServerConnection::CopyEnd(const QString& table) {
    if (PQputCopyEnd(conn_.get(), nullptr) != 1)
        throw EngineError::Make(Describe(nullptr, table));
    ServerResult result(PQgetResult(conn_.get()), PQclear);
    // The copy's own result, then the end of the results.
    while (ServerResult more{PQgetResult(conn_.get()), PQclear})
        ;
    if (PQresultStatus(result.get()) != PGRES_COMMAND_OK)
        throw EngineError::Make(Describe(result.get(), table));
}

void ServerConnection::CopyCancel() noexcept {
    if (!conn_ || PQstatus(conn_.get()) != CONNECTION_OK)
        return;
    PQputCopyEnd(conn_.get(), "cancelled");
    while (ServerResult more{PQgetResult(conn_.get()), PQclear})
        ;
}

} // namespace db
