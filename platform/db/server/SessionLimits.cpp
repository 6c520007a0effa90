#include "db/server/SessionLimits.h"

#include "db/Identifier.h"
#include "db/server/ServerConnection.h"

#include <QStringList>
#include <algorithm>
#include <libpq-fe.h>

namespace db {

std::vector<std::pair<QByteArray, QByteArray>>
SessionLimits::Settings(std::chrono::milliseconds deadline) {
    const qint64 ms = std::max<qint64>(1000, deadline.count());
    const QByteArray seconds = QByteArray::number(std::max<qint64>(1, ms / 1000));
    const QByteArray third = QByteArray::number(std::max<qint64>(1, ms / 3000));
    return {
        // A transaction left waiting for its desk that long is ended, and its locks go with it.
        {"idle_in_transaction_session_timeout", QByteArray::number(ms)},
        // An idle peer that went silent is found within about twice the deadline; sent data left
        // unacknowledged for the deadline ends the connection.
        {"tcp_keepalives_idle", seconds},
        {"tcp_keepalives_interval", third},
        {"tcp_keepalives_count", "3"},
        {"tcp_user_timeout", QByteArray::number(ms)},
        // A statement that waits (for a lock, say) notices a client whose connection closed.
        {"client_connection_check_interval", QByteArray::number(std::max<qint64>(1000, ms / 3))},
    };
}

QByteArray SessionLimits::SessionStatement(std::chrono::milliseconds deadline,
                                           const QString& more) {
    QStringList columns;
    for (const auto& [name, value] : Settings(deadline))
        columns << QStringLiteral("set_config('%1', '%2', false)")
                       .arg(QString::fromLatin1(name), QString::fromLatin1(value));
    columns << more;
    return (QStringLiteral("SELECT ") + columns.join(u", ")).toUtf8();
}

bool SessionLimits::SetDatabaseDefaults(ServerConnection& connection) {
    // Only the database's owner (or a member of its role, or a superuser) may set its defaults.
    const ServerResult owner = connection.Exec(
        "SELECT d.datname, pg_has_role(current_user, d.datdba, 'MEMBER') OR r.rolsuper FROM "
        "pg_database d, pg_roles r WHERE d.datname = current_database() AND r.rolname = "
        "current_user",
        {}, {});
    if (PQntuples(owner.get()) != 1 || PQgetvalue(owner.get(), 0, 1)[0] != 't')
        return false;
    const QString database = QuoteIdentifier(QString::fromUtf8(PQgetvalue(owner.get(), 0, 0)));
    for (const auto& [setting, value] : Settings(ServerConnection::DefaultDeadline))
        connection.Exec(QStringLiteral("ALTER DATABASE %1 SET %2 = %3")
                            .arg(database, QString::fromLatin1(setting), QString::fromLatin1(value))
                            .toUtf8()
                            .constData(),
                        {}, {});
    return true;
}

} // namespace db
