#include "support/TestServer.h"

#include "data/DefaultSchema.h"
#include "db/server/ServerConnection.h"
#include "db/server/ServerSchema.h"
#include "db/server/ServerTable.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QUrlQuery>
#include <atomic>
#include <libpq-fe.h>
#include <memory>
#include <stdexcept>
#include <unistd.h>

namespace testsupport {
namespace {

using Connection = std::unique_ptr<PGconn, void (*)(PGconn*)>;
using Result = std::unique_ptr<PGresult, void (*)(PGresult*)>;

Connection Connect(const QString& url) {
    // A failed connection still has a handle that holds the message and must be finished, so it is
    // owned before the check.
    Connection conn(PQconnectdb(url.toUtf8().constData()), PQfinish);
    if (PQstatus(conn.get()) != CONNECTION_OK)
        throw std::runtime_error(PQerrorMessage(conn.get()));
    return conn;
}

// Runs SQL on a connection that closes on return, so session settings, temporary tables and open
// transactions do not carry over to the next call. The result stays valid without the connection.
Result Run(const QString& url, const QString& sql, const QList<db::Value>& params) {
    Connection conn = Connect(url);
    std::vector<QByteArray> texts;
    std::vector<const char*> values;
    for (const db::Value& v : params) {
        const auto text = db::ServerTable::TextForm(v);
        texts.push_back(text.value_or(QByteArray()));
        // A null pointer is how libpq is told of an SQL NULL; an empty text keeps a real pointer.
        values.push_back(text ? texts.back().constData() : nullptr);
    }
    // The texts do not move once all are in: take the pointers again.
    for (std::size_t i = 0; i < values.size(); ++i)
        if (values[i] != nullptr)
            values[i] = texts[i].constData();
    // Without values, several statements may go at once.
    Result result(values.empty() ? PQexec(conn.get(), sql.toUtf8().constData())
                                 : PQexecParams(conn.get(), sql.toUtf8().constData(),
                                                static_cast<int>(values.size()), nullptr,
                                                values.data(), nullptr, nullptr, 0),
                  PQclear);
    const ExecStatusType status = PQresultStatus(result.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw std::runtime_error(PQresultErrorMessage(result.get()));
    return result;
}

QString ReadFirstLine(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return QString::fromUtf8(f.readLine()).trimmed();
}

// Swaps the database name in a URL that names postgres: with t4711_0, ":///postgres?" becomes
// ":///t4711_0?". A URL without that part comes back unchanged.
QString OnDatabase(QString url, const QString& database) {
    url.replace(QStringLiteral(":///postgres?"), QStringLiteral(":///%1?").arg(database));
    return url;
}

void RunScript(const char* script, const QStringList& arguments) {
    QProcess p;
    // The script's output goes straight to the test program's own output.
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(QStringLiteral(UNITSEL_SOURCE_DIR "/tests/support/") + QLatin1String(script),
            arguments);
    // Running longer than 90 seconds counts as failure, like an exit code other than 0.
    if (!p.waitForFinished(90000) || p.exitCode() != 0)
        throw std::runtime_error(std::string(script) + " " + arguments.value(0).toStdString() +
                                 " failed");
}

void RunPgServer(const QString& command, const QString& folder) {
    RunScript("pg-server", {command, folder});
}

// A folder name of its own in the system's temporary folder, which the server's user reaches.
QString FreshServerFolder() {
    static std::atomic<int> counter{0};
    // The process id separates test programs that run side by side, the counter the folders within
    // one: process 4711 gets names ending in 4711-0, then 4711-1.
    return QDir::temp().filePath(
        QStringLiteral("unitselection-server-%1-%2").arg(::getpid()).arg(counter++));
}

} // namespace

bool TestServer::Available() {
    return !qEnvironmentVariableIsEmpty("UNITSEL_TEST_PG");
}

QString TestServer::Folder() {
    return qEnvironmentVariable("UNITSEL_TEST_PG");
}

// The file is read anew at each call. The suite's server must be there: without its folder the
// read throws.
QString TestServer::Url(const QString& database) {
    return OnDatabase(ReadFirstLine(Folder() + QStringLiteral("/url")), database);
}

void TestServer::Control(const QString& command) {
    RunPgServer(command, Folder());
}

// The folder is named first, since Control hands it to the script.
OwnServer::OwnServer() : folder_(FreshServerFolder()) {
    Control(QStringLiteral("start"));
}

OwnServer::~OwnServer() {
    try {
        Control(QStringLiteral("stop"));
    } catch (const std::exception&) {
    }
}

QString OwnServer::Url(const QString& database) const {
    return OnDatabase(ReadFirstLine(folder_ + QStringLiteral("/url")), database);
}

void OwnServer::Kill() const {
    Control(QStringLiteral("kill"));
}

void OwnServer::Resume() const {
    Control(QStringLiteral("resume"));
}

void OwnServer::Restart() const {
    Control(QStringLiteral("restart"));
}

void OwnServer::Pause() const {
    Control(QStringLiteral("pause"));
}

void OwnServer::Continue() const {
    Control(QStringLiteral("continue"));
}

void OwnServer::Control(const QString& command) const {
    RunPgServer(command, folder_);
}

ServerPair::ServerPair(Replication replication) : folder_(FreshServerFolder()) {
    Control(QStringLiteral("start"));
    const QByteArray previous = qgetenv("PG_SERVER_ASYNC_STANDBY");
    if (replication == Replication::Asynchronous)
        qputenv("PG_SERVER_ASYNC_STANDBY", "1");
    Control(QStringLiteral("standby"));
    qputenv("PG_SERVER_ASYNC_STANDBY", previous);
}

ServerPair::~ServerPair() {
    try {
        if (paused_)
            Control(QStringLiteral("continue")); // a stopped process would never hear the stop
        Control(QStringLiteral("stop"));
    } catch (const std::exception&) {
    }
}

// Used as the file gives it, with no database name put in.
QString ServerPair::Url() const {
    return ReadFirstLine(folder_ + QStringLiteral("/pair-url"));
}

void ServerPair::Kill() const {
    Control(QStringLiteral("kill"));
}

void ServerPair::KillPostmaster() const {
    Control(QStringLiteral("kill-postmaster"));
}

void ServerPair::Pause() {
    Control(QStringLiteral("pause"));
    // Reached only when the command succeeded, as Control throws otherwise; the destructor relies
    // on it to continue the process before stopping.
    paused_ = true;
}

void ServerPair::WaitLost() const {
    Control(QStringLiteral("wait-lost"));
}

void ServerPair::Promote() const {
    Control(QStringLiteral("promote"));
}

void ServerPair::StopStandby() const {
    Control(QStringLiteral("standby-stop"));
}

void ServerPair::StartStandby() const {
    Control(QStringLiteral("standby-start"));
}

void ServerPair::Control(const QString& command) const {
    RunPgServer(command, folder_);
}

// The script gets the pooler's own folder, then the suite server's folder, then the users.
Pooler::Pooler(const QStringList& users) : folder_(FreshServerFolder()) {
    RunScript("pg-pooler",
              QStringList{QStringLiteral("start"), folder_, TestServer::Folder()} + users);
}

Pooler::~Pooler() {
    try {
        RunScript("pg-pooler", {QStringLiteral("stop"), folder_});
    } catch (const std::exception&) {
    }
}

QString Pooler::Url(const QString& database, const QString& user) const {
    QString url = OnDatabase(ReadFirstLine(folder_ + QStringLiteral("/url")), database);
    // Cuts the URL at its last "&user=" and appends the wanted user, so whatever followed is
    // dropped: "...&user=a" becomes "...&user=b". Without that part the whole URL is kept and the
    // user added.
    return url.left(url.lastIndexOf(QStringLiteral("&user="))) + QStringLiteral("&user=") + user;
}

TestDatabase::TestDatabase() : TestDatabase(TestServer::Url()) {}

// Creates a database of its own, named from the process id and a counter, such as t4711_0, so that
// tests running at once do not collide. The URL must name the postgres database, because the other
// methods swap that name for this one.
TestDatabase::TestDatabase(QString serverUrl) : serverUrl_(std::move(serverUrl)) {
    static std::atomic<int> counter{0};
    name_ = QStringLiteral("t%1_%2").arg(::getpid()).arg(counter++);
    Run(serverUrl_, QStringLiteral("CREATE DATABASE \"%1\"").arg(name_), {});
}

TestDatabase::~TestDatabase() {
    try {
        // FORCE ends sessions that are still connected, which would otherwise make the server
        // refuse the drop. IF EXISTS accepts a database that the test has dropped already.
        Run(serverUrl_, QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(name_),
            {});
    } catch (const std::exception&) {
        // A server stopped by the test itself: the suite's server goes away at its end anyway.
    }
}

// With a role, "user=postgres" in the URL becomes that role; without one the URL's user stays.
QString TestDatabase::Url(const QString& role) const {
    QString url = OnDatabase(serverUrl_, name_);
    if (!role.isEmpty())
        url.replace(QStringLiteral("user=postgres"), QStringLiteral("user=") + role);
    return url;
}

void TestDatabase::Exec(const QString& sql, const QList<db::Value>& params) const {
    Run(Url(), sql, params);
}

QList<QList<db::Value>> TestDatabase::Query(const QString& sql,
                                            const QList<db::Value>& params) const {
    const Result result = Run(Url(), sql, params);
    const PGresult* r = result.get();
    QList<QList<db::Value>> rows;
    for (int row = 0; row < PQntuples(r); ++row) {
        QList<db::Value> values;
        for (int c = 0; c < PQnfields(r); ++c) {
            // Asked first, because libpq returns an empty string for NULL too, and the two must
            // stay apart.
            if (PQgetisnull(r, row, c)) {
                values << db::Value();
                continue;
            }
            const QString text = QString::fromUtf8(PQgetvalue(r, row, c));
            // Values arrive as text, so the column's type number decides what they become: "7" is
            // an integer from an int4 column and a real from a numeric one.
            switch (PQftype(r, c)) {
            case 20: // int8
            case 21: // int2
            case 23: // int4
                values << db::Value(static_cast<std::int64_t>(text.toLongLong()));
                break;
            case 700:  // float4
            case 701:  // float8
            case 1700: // numeric
                // A numeric with more digits than a double holds is rounded here.
                values << db::Value(text.toDouble());
                break;
            // Other types keep the server's text form; a boolean, for one, reads as "t" or "f".
            default:
                values << db::Value(text);
            }
        }
        rows << values;
    }
    return rows;
}

// Each row goes through Exec on its own connection and is stored by itself, so a failing row
// leaves the earlier ones in place. A row of three gives VALUES ($1,$2,$3).
void TestDatabase::Insert(const QString& table, const QList<QList<db::Value>>& rows) const {
    for (const auto& row : rows) {
        QStringList marks;
        for (qsizetype i = 0; i < row.size(); ++i)
            marks << QStringLiteral("$%1").arg(i + 1);
        Exec(QStringLiteral("INSERT INTO \"%1\" VALUES (%2)").arg(table, marks.join(u',')), row);
    }
}

void TestDatabase::CreateDefaultTables() const {
    db::ServerConnection connection(Url());
    db::ServerSchema::Create(connection, data::DefaultSchema::Schemas(),
                             data::DefaultSchema::Report().tableName, data::DefaultSchema::Rules());
}

// The tables must exist already, since the grant names them.
void TestDatabase::CreateRole(const QString& role, const QString& rights) const {
    // Roles are shared by the whole server, so another test's database may have made this one.
    // CREATE ROLE has no IF NOT EXISTS of its own, hence the block.
    Exec(QStringLiteral("DO $$ BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = '%1') "
                        "THEN CREATE ROLE \"%1\" LOGIN; END IF; END $$")
             .arg(role));
    // Granted on each call, also for a role that existed: rights on tables belong to this database
    // alone.
    Exec(QStringLiteral("GRANT %1 ON \"stdata\", \"bdata\", \"vahed\", \"show\" TO \"%2\"")
             .arg(rights, role));
}

// Makes a login role that gets its rights through the group, which must exist. In database t4711_0
// a group g gives t4711_0_g.
QString TestDatabase::CreateMember(const QString& group) const {
    // Roles belong to the whole server: named for the database, so that tests never share one.
    const QString role = name_ + u'_' + group;
    Exec(QStringLiteral("CREATE ROLE \"%1\" LOGIN IN ROLE \"%2\"").arg(role, group));
    return role;
}

void TestDatabase::ExecAs(const QString& role, const QString& sql) const {
    ExecAt(Url(role), sql);
}

void TestDatabase::ExecAt(const QString& url, const QString& sql) {
    Run(url, sql, {});
}

} // namespace testsupport
