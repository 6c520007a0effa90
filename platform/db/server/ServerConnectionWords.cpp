// The server's words for the operator: a refused login, a failed statement, a write that waits
// for a missing synchronous standby.

#include "db/EngineError.h"
#include "db/server/ServerConnection.h"
#include "db/server/ServerConnectionText.h"
#include "db/server/ServerWords.h"

#include <QRegularExpression>
#include <libpq-fe.h>

namespace db {

using namespace connectiontext;

// Returns at once on a good connection. Otherwise it throws an EngineError whose first line is the
// headline, followed by libpq's own lines and, for a refused login, a hint on where the password
// goes.
void ServerConnection::ThrowIfRefused() {
    if (PQstatus(conn_.get()) == CONNECTION_OK)
        return;
    // "FATAL:  28P01: password authentication failed ...": the code is the server's; the
    // message is shown without it and without the server's source location.
    static const QRegularExpression code(QStringLiteral("(FATAL|ERROR):  ([0-9A-Z]{5}): "));
    const QString message = QString::fromUtf8(PQerrorMessage(conn_.get()));
    const QRegularExpressionMatch found = code.match(message);
    // SQLSTATE class 28 covers failed authorization, such as 28P01. A password that is missing is
    // noticed by libpq itself, which reports fe_sendauth: without a code, so that case is found by
    // its text.
    const bool refused = (found.hasMatch() && found.captured(2).startsWith(u"28")) ||
                         message.contains(u"fe_sendauth:");
    QStringList lines{refused ? Refused
                              : ServerWords::ForConnection(found.captured(2),
                                                           QString::fromUtf8(PQdb(conn_.get())),
                                                           Unreachable)};
    for (QString line : Lines(message.toUtf8().constData())) {
        if (line.startsWith(u"LOCATION:"))
            continue;
        lines << line.replace(code, QStringLiteral("\\1:  "));
    }
    if (refused)
        lines << QStringLiteral("The password of a role goes in ~/.pgpass (or the file that "
                                "PGPASSFILE names); the server's pg_hba.conf says who may log "
                                "in from where.");
    // Everything needed from conn_ is read before Drop, which gets the detail lines without the
    // headline; the exception carries them all.
    Drop(lines.mid(1).join(u'\n'));
    throw EngineError::Make(lines);
}

// Goes from the general to the particular: what the failure means, the reported text, the table.
// The result may be null; the words then come from the connection or from lost_.
QStringList ServerConnection::Describe(const pg_result* result, const QString& table) const {
    QStringList lines;
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const QByteArray code = state ? QByteArray(state) : QByteArray();
    // Class 08 is a broken connection and 57P a server that stops or is not ready, such as 57P01.
    // A cancelled statement, 57014, does not begin with 57P and goes on to ServerWords::Meaning.
    if (!conn_ || PQstatus(conn_.get()) != CONNECTION_OK || code.startsWith("08") ||
        code.startsWith("57P"))
        lines << Unreachable;
    else if (const QString meaning = ServerWords::Meaning(code, result); !meaning.isEmpty())
        lines << meaning;
    const char* primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    if (primary != nullptr)
        lines << QStringLiteral("PostgreSQL: %1 (%2)")
                     .arg(QString::fromUtf8(primary), QString::fromLatin1(code));
    else if (conn_)
        lines << Lines(PQerrorMessage(conn_.get()));
    else if (!lost_.isEmpty())
        lines << lost_.split(u'\n');
    if (!table.isEmpty())
        lines << QStringLiteral("Table: %1").arg(table);
    return lines;
}

// An empty list means either that no standby is to blame or that this could not be found out.
QStringList ServerConnection::StandbyWords(int backend) {
    // On a connection of its own: this one may be gone, or in a transaction that failed.
    try {
        ServerConnection side(url_, deadline_);
        // True in two cases: the given backend waits in SyncRep now, or synchronous standbys are
        // configured while no replication client is connected. The second can hold even after that
        // backend has ended.
        const ServerResult result = side.Exec(
            "SELECT EXISTS (SELECT 1 FROM pg_stat_activity WHERE pid = $1 AND wait_event = "
            "'SyncRep') OR (current_setting('synchronous_standby_names') <> '' AND NOT EXISTS "
            "(SELECT 1 FROM pg_stat_replication))",
            {QByteArray::number(backend)}, {});
        // A SELECT of one expression without FROM gives exactly one row, so this cell exists; its
        // text is t or f.
        if (PQgetvalue(result.get(), 0, 0)[0] != 't')
            return {};
    } catch (const core::Exception&) {
        return {};
    }
    return {QStringLiteral("The database server is waiting for its synchronous standby server, "
                           "which does not answer: no write is stored until it does."),
            QStringLiteral("The administrator brings the standby back, or lets the server go on "
                           "without it (synchronous_standby_names set empty and the settings "
                           "reloaded); the same confirm then stores nothing twice.")};
}

} // namespace db
