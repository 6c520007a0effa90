#pragma once

#include "db/Value.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace testsupport {

// The private PostgreSQL server that the test command starts for the suite (pg-server, a CTest
// fixture), and a fresh database on it for each test. SQL here goes through libpq directly,
// bypassing the program's engine: to make fixtures and to check what was really stored.
class TestServer {
public:
    // Whether the suite's server runs (UNITSEL_TEST_PG names its folder).
    static bool Available();
    // The folder of the server (pg-server's DIR).
    static QString Folder();
    // The superuser's URL for a database on the server.
    static QString Url(const QString& database = QStringLiteral("postgres"));
    // Runs pg-server with a command on the suite's server: "kill", "resume".
    static void Control(const QString& command);
};

// A server of its own for a test that stops it, in a folder of its own in the system's temporary
// folder (which the server's own user can reach); stopped and removed at the end.
class OwnServer {
public:
    OwnServer();
    ~OwnServer();
    OwnServer(const OwnServer&) = delete;
    OwnServer& operator=(const OwnServer&) = delete;

    // The superuser's URL for a database on it.
    QString Url(const QString& database = QStringLiteral("postgres")) const;
    // Stops it at once, as a crash would (pg_ctl stop -m immediate), and starts it again.
    void Kill() const;
    void Resume() const;
    // Restarts it as an administrator would (pg_ctl restart -m fast): back once this returns.
    void Restart() const;
    // Freezes every process of it where it is (SIGSTOP), and lets them run again (SIGCONT).
    void Pause() const;
    void Continue() const;

private:
    void Control(const QString& command) const;
    QString folder_;
};

// A primary and its standby of their own (pg-server start, then standby), in a folder of the
// system's temporary folder; both stopped and removed at the end.
class ServerPair {
public:
    enum class Replication { Synchronous, Asynchronous };
    explicit ServerPair(Replication replication = Replication::Synchronous);
    ~ServerPair();
    ServerPair(const ServerPair&) = delete;
    ServerPair& operator=(const ServerPair&) = delete;

    // The superuser's URL naming both servers, for whichever takes writes (as a desk's URL does).
    QString Url() const;
    // Stops the primary at once, every process of it (pg_ctl stop -m immediate).
    void Kill() const;
    // Kills the primary's postmaster alone; the others end as they notice.
    void KillPostmaster() const;
    // Stops every process of the primary where it is, as a frozen machine: connections stay open
    // and nothing answers (until the end, when it is let go and stopped).
    void Pause();
    // Returns once no process of the lost primary runs: each has ended, or is stopped.
    void WaitLost() const;
    // Makes the standby the primary (pg_ctl promote).
    void Promote() const;
    // Stops the standby (fast), and starts it again, following the primary as before.
    void StopStandby() const;
    void StartStandby() const;

private:
    void Control(const QString& command) const;
    QString folder_;
    bool paused_ = false;
};

// PgBouncer in transaction mode in front of the suite's server (pg-pooler), letting the logins
// named through as themselves; stopped and removed at the end.
class Pooler {
public:
    explicit Pooler(const QStringList& users);
    ~Pooler();
    Pooler(const Pooler&) = delete;
    Pooler& operator=(const Pooler&) = delete;

    // A login's URL for a database through the pooler.
    QString Url(const QString& database, const QString& user) const;

private:
    QString folder_;
};

// A database of its own on the suite's server, dropped at the end.
class TestDatabase {
public:
    TestDatabase();
    // On another server than the suite's: a superuser URL of its database "postgres".
    explicit TestDatabase(QString serverUrl);
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    const QString& Name() const { return name_; }
    // The superuser's URL of the database; with a role, that role's.
    QString Url(const QString& role = {}) const;

    // Plain SQL, values bound as parameters ($1, $2...); raises std::runtime_error on a refusal.
    void Exec(const QString& sql, const QList<db::Value>& params = {}) const;
    // Every row of a query, each value by its column's type (integers, reals, texts, nulls).
    QList<QList<db::Value>> Query(const QString& sql, const QList<db::Value>& params = {}) const;
    // Appends rows to a table by plain SQL, the values in column order.
    void Insert(const QString& table, const QList<QList<db::Value>>& rows) const;
    // The four empty tables of the program, made as tabletool create makes them.
    void CreateDefaultTables() const;
    // A login role that may log in without a password over the socket, with the given rights on
    // the four tables ("SELECT", "SELECT, INSERT, DELETE").
    void CreateRole(const QString& role, const QString& rights) const;
    // A login role of this database's own that may log in without a password over the socket, a
    // member of a group role; gives its name.
    QString CreateMember(const QString& group) const;
    // Plain SQL as a role; raises std::runtime_error with the server's message on a refusal.
    void ExecAs(const QString& role, const QString& sql) const;
    // The same through any URL of the database (a pooler's).
    static void ExecAt(const QString& url, const QString& sql);

private:
    QString serverUrl_;
    QString name_;
};

} // namespace testsupport
