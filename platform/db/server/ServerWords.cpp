/*
 * Turns the SQLSTATE of a failed PostgreSQL statement or a refused connection into a sentence for
 * the person at the desk. Both entry points compare the code with a few known values and share one
 * helper for class 53, the server's exhausted resources. They keep no state between calls; besides
 * the code, a statement's error detail is read when a lock was refused. A code without words here
 * yields an empty string for a statement and the caller's own text for a connection.
 */
#include "db/server/ServerWords.h"

#include <QRegularExpression>
#include <libpq-fe.h>

namespace db {
namespace {

// The lock function's detail: how long the other desk's write has run, in whole seconds.
QString HeldFor(const pg_result* result) {
    // A null result and a result without a detail field both end in an empty string, which Meaning
    // takes as a time not known.
    const char* detail = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_DETAIL) : nullptr;
    if (detail == nullptr)
        return {};
    // The pattern is anchored at both ends: "held for 12 s" gives "12", while "held for 1.5 s"
    // gives nothing.
    static const QRegularExpression held(QStringLiteral("^held for ([0-9]+) s$"));
    const QRegularExpressionMatch found = held.match(QString::fromUtf8(detail));
    return found.hasMatch() ? found.captured(1) : QString();
}

QString Resources(const QByteArray& code) {
    if (code == "53100")
        return QStringLiteral(
            "The database server's disk is full: nothing more can be stored. The server's "
            "administrator frees space on the disk that holds the database (or gives it a larger "
            "one); the desks then store again, nothing stored before is lost.");
    if (code == "53200")
        return QStringLiteral("The database server has run out of memory. The server's "
                              "administrator looks at its memory settings; try again later.");
    if (code == "53300")
        return QStringLiteral("The database server takes no more connections. The server's "
                              "administrator raises max_connections or puts a pooler in front; "
                              "try again later.");
    return QStringLiteral("The database server has run out of a resource. The server's "
                          "administrator looks at its log; try again later.");
}

} // namespace

QString ServerWords::Meaning(const QByteArray& code, const pg_result* result) {
    if (code == "55P03") {
        const QString seconds = HeldFor(result);
        return seconds.isEmpty()
                   ? QStringLiteral("Another desk is storing into the table; try again in a "
                                    "moment.")
                   : QStringLiteral("Another desk is storing into the table (for %1 s now); try "
                                    "again in a moment.")
                         .arg(seconds);
    }
    // 40P01 is a deadlock: the server has rolled this transaction back to let the other go on, so
    // the work has to start afresh.
    if (code == "40P01")
        return QStringLiteral("Another desk was storing into the table at the same time; try "
                              "again.");
    if (code == "42501" || code == "25006")
        return QStringLiteral("The table can only be read.");
    if (code == "42P01")
        return QStringLiteral("The table does not exist on the database server.");
    // The first two characters name a class of codes, so 53400 lands here too and gets the general
    // words at the end of Resources.
    if (code.startsWith("53"))
        return Resources(code);
    if (code == "23505" || code == "23503")
        return QStringLiteral("The table's rules on the database server refuse the row.");
    return {};
}

QString ServerWords::ForConnection(const QString& code, const QString& database,
                                   const QString& otherwise) {
    if (code == u"3D000")
        return QStringLiteral("The database \"%1\" does not exist on the database server: the "
                              "URL names another, or it is still to be made (createdb, then "
                              "tabletool create URL).")
            .arg(database);
    if (code.startsWith(u"53"))
        return Resources(code.toLatin1());
    return otherwise;
}

} // namespace db
