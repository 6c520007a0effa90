/*
 * Runs a private database server for the benchmarks and fills databases on it with the benchmark
 * tables. The work is done by outside programs run one after another, and a failing one raises an
 * exception. Finished databases are remembered by name and by row count, so that repeated calls
 * get the same URL without another copy.
 */
#include "BenchServer.h"

#include "BenchTables.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <map>
#include <stdexcept>
#include <unistd.h>

namespace bench {
namespace {

void Run(const QString& program, const QStringList& arguments) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(program, arguments);
    // The wait ends after ten minutes; it also fails when the program could not be started. The
    // exit code has a meaning only after a normal exit.
    if (!p.waitForFinished(600'000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error((program + u' ' + arguments.join(u' ')).toStdString() + " failed");
}

QString PgServer() {
    return QStringLiteral(UNITSEL_SOURCE_DIR "/tests/support/pg-server");
}

} // namespace

BenchServer& BenchServer::Shared() {
    static BenchServer server;
    return server;
}

BenchServer::BenchServer()
    : folder_(QDir::temp().filePath(QStringLiteral("unitselection-bench-%1").arg(::getpid()))) {
    // Every commit durable, as an office's server makes it.
    qputenv("PG_SERVER_DURABLE", "1");
    // The script inherits the environment as it is at this moment, so PG_SERVER_DURABLE has to be
    // set before.
    Run(PgServer(), {QStringLiteral("start"), folder_});
    QFile url(folder_ + QStringLiteral("/tcp-url"));
    if (!url.open(QIODevice::ReadOnly))
        throw std::runtime_error("the benchmark server gave no URL");
    tcpUrl_ = QString::fromUtf8(url.readLine()).trimmed();
    qputenv("PGPASSFILE", (folder_ + QStringLiteral("/pgpass")).toUtf8());
}

// An exception leaving a destructor would end the process, so a failed stop is ignored.
BenchServer::~BenchServer() {
    try {
        Run(PgServer(), {QStringLiteral("stop"), folder_});
    } catch (const std::exception&) {
    }
}

// Replaces what follows the last slash: a URL ending in /postgres becomes one ending in
// /bench1000_0.
QString BenchServer::Url(const QString& database) const {
    return tcpUrl_.left(tcpUrl_.lastIndexOf(u'/') + 1) + database;
}

QString BenchServer::FreshTables(int rows) {
    // The counter makes each name new, so TablesOf copies every time: two calls for 1000 rows on a
    // new server give bench1000_0 and bench1000_1.
    return TablesOf(BenchTables::Shared(rows), QStringLiteral("bench%1_%2").arg(rows).arg(made_++));
}

QString BenchServer::TablesOf(const BenchTables& files, const QString& database) {
    static std::map<QString, QString> made;
    if (const auto found = made.find(database); found != made.end())
        return found->second;
    // The name stands unquoted in the SQL, where PostgreSQL folds it to lower case, while the URL
    // keeps it as written; it must therefore be a plain lower-case identifier. The command
    // connects to the database postgres because the new one does not exist yet.
    Run(QStringLiteral("psql"),
        {QStringLiteral("-qX"), QStringLiteral("-c"),
         QStringLiteral("CREATE DATABASE %1").arg(database), Url(QStringLiteral("postgres"))});
    Run(QStringLiteral(UNITSEL_TABLETOOL), {QStringLiteral("copy"), files.Path(), Url(database)});
    // Fresh statistics, as an office's server keeps them by itself.
    Run(QStringLiteral("psql"),
        {QStringLiteral("-qX"), QStringLiteral("-c"), QStringLiteral("ANALYZE"), Url(database)});
    return made[database] = Url(database);
}

QString BenchServer::Tables(int rows) {
    static std::map<int, QString> made;
    // If the copy fails, the entry stays empty and the next call tries again.
    QString& url = made[rows];
    if (url.isEmpty())
        url = FreshTables(rows);
    // Done on each call, also for a known URL, as another benchmark may have changed the working
    // folder since.
    BenchTables::Shared(rows).Enter();
    return url;
}

} // namespace bench
