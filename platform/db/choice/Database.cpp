/*
 * Holds the run's choice of table store in one static record and installs the matching opener in
 * TableStorage. UseServer only checks and stores the URL; its opener, ServerTableNamed, gets the
 * shared connection object from Connection, which makes it on first use, and keeps one table per
 * name. An empty url in the record means that no server is chosen.
 */
#include "db/choice/Database.h"

#include "db/files/TableFile.h"
#include "db/server/ServerConnection.h"
#include "db/server/ServerTable.h"

#include <QHash>
#include <libpq-fe.h>

namespace db {
namespace {

struct Choice {
    QString url;
    std::chrono::milliseconds deadline = ServerConnection::DefaultDeadline;
    std::shared_ptr<ServerConnection> connection;
    // Kept for the whole run, as the open table files are, so that a component that opens the
    // table again finds its rows in memory.
    QHash<QString, std::shared_ptr<ServerTable>> tables;
};

Choice& Current() {
    static Choice choice;
    return choice;
}

core::Exception Refusal(const QString& message) {
    return core::Exception(message, QStringLiteral("EDatabaseError"));
}

} // namespace

void Database::UseFiles() {
    Current() = {};
    TableStorage::UseOpener([](const QString& tableName) -> std::shared_ptr<TableStorage> {
        return TableFile::Acquire(tableName);
    });
}

void Database::CheckServerUrl(const QString& url) {
    // An empty url would read as "no server" in OnServer and Connection, so it is refused before
    // parsing.
    if (url.trimmed().isEmpty())
        throw Refusal(QStringLiteral("The database URL is empty."));
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(url.toUtf8().constData(), &error);
    if (options == nullptr) {
        // The message is libpq's allocation, so its text is copied before PQfreemem. It can be
        // null when memory ran out.
        const QString why = error ? QString::fromUtf8(error).trimmed() : QString();
        PQfreemem(error);
        throw Refusal(QStringLiteral("The database URL cannot be read: %1").arg(why));
    }
    // A URI and a key=value string parse into the same option list, so one test serves both:
    // "host=db password=x" is refused, "host=db password=" passes. The parse fills in nothing from
    // the environment, so PGPASSWORD does not trigger the refusal.
    bool password = false;
    for (const PQconninfoOption* o = options; o->keyword != nullptr; ++o)
        if (qstrcmp(o->keyword, "password") == 0 && o->val != nullptr && o->val[0] != '\0')
            password = true;
    PQconninfoFree(options);
    if (password)
        throw Refusal(QStringLiteral(
            "The database URL holds a password. A password is never given on the command line or "
            "in the configuration file: put it in the password file ~/.pgpass (or the file that "
            "PGPASSFILE names), in a service file named by PGSERVICE, or in the PGPASSWORD "
            "environment variable, and give the URL without it."));
}

void Database::UseServer(const QString& url, std::chrono::milliseconds deadline) {
    // Checked before anything changes: a refused URL throws here and leaves the former choice in
    // place.
    CheckServerUrl(url);
    Current() = {};
    Current().url = url;
    Current().deadline = deadline;
    TableStorage::UseOpener(&Database::ServerTableNamed);
}

bool Database::OnServer() {
    return !Current().url.isEmpty();
}

QString Database::ServerUrl() {
    return Current().url;
}

std::shared_ptr<ServerConnection> Database::Connection() {
    Choice& choice = Current();
    if (choice.url.isEmpty())
        return nullptr;
    if (!choice.connection)
        choice.connection = std::make_shared<ServerConnection>(choice.url, choice.deadline);
    return choice.connection;
}

std::shared_ptr<TableStorage> Database::ServerTableNamed(const QString& fileName) {
    const std::shared_ptr<ServerConnection> connection = Connection();
    // Names that differ only in case share one table: "Orders" and "ORDERS" both give the key
    // "orders".
    const QString key = fileName.toLower();
    Choice& choice = Current();
    if (auto open = choice.tables.value(key))
        return open;
    // Inserted only once made, so a constructor that throws leaves no entry and the next opening
    // tries again.
    auto table = std::make_shared<ServerTable>(connection, fileName);
    choice.tables.insert(key, table);
    return table;
}

} // namespace db
