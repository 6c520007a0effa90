#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>
#include <utility>
#include <vector>

namespace db {

class ServerConnection;

// What keeps a lost session from holding the office: the server ends a transaction left idle
// (freeing its locks), finds a peer gone silent by its own keepalives and unacknowledged sends,
// and checks for a client gone while a statement runs, each within about a desk's deadline. The
// program's sessions set them for themselves; tabletool makes them the database's defaults, so
// that any other login's session (psql left open in a transaction) is ended too.
class SessionLimits {
public:
    // The server's settings and their values for a deadline.
    static std::vector<std::pair<QByteArray, QByteArray>>
    Settings(std::chrono::milliseconds deadline);
    // The statement that sets them for the session (set_config, one column each), followed by the
    // columns given.
    static QByteArray SessionStatement(std::chrono::milliseconds deadline, const QString& more);
    // Makes them the connected database's defaults for every login, outside any transaction:
    // false, setting nothing, when the connected role may not (only the database's owner or a
    // superuser may).
    static bool SetDatabaseDefaults(ServerConnection& connection);
};

} // namespace db
