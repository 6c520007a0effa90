/*
 * Copies the tables one by one through the engine: each source table is opened as a db::TTable,
 * its rows are fed to a bulk load at the destination, and the count read is held against the count
 * stored. The destination is looked over in full before the source is opened. Which engine reads
 * the source is set by static calls on db::Database, so a Source must live for as long as its
 * tables are read. Failures leave as exceptions once the destination is undone, and the report is
 * printed only after every step has succeeded.
 */
#include "CopyCommand.h"

#include "DeskGroups.h"
#include "FolderPlace.h"
#include "ServerUrl.h"
#include "SessionDefaults.h"
#include "core/CommandLine.h"
#include "core/Exception.h"
#include "data/DefaultSchema.h"
#include "data/Scan.h"
#include "db/TTable.h"
#include "db/choice/Database.h"
#include "db/files/TableFileLoad.h"
#include "db/server/ServerConnection.h"
#include "db/server/ServerSchema.h"
#include "db/server/ServerTableLoad.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>

namespace {

core::Exception Refusal(const QString& message) {
    return core::Exception(message, QStringLiteral("ECopyError"));
}

// The engine reads the source as the program would: the files of a folder, or the server.
class Source {
public:
    // Chooses the engine for whatever opens a table from here on, since the choice is made by
    // static calls and not held in this object. Two Sources alive at once would therefore override
    // each other.
    explicit Source(QString place) : place_(std::move(place)), server_(IsServerUrl(place_)) {
        if (server_) {
            db::Database::UseServer(place_);
        } else {
            FolderPlace::Require(place_);
            db::Database::UseFiles();
        }
    }
    // Goes back to table files whichever engine was chosen. When a copy fails, this runs before
    // the catch block does its undoing.
    ~Source() { db::Database::UseFiles(); }
    // A copy going out of scope would switch the engine back to files while the first Source is
    // still in use.
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;

    // What a component names to open one of the tables: on the server its bare file name, in a
    // folder the file's own path, so that no other folder's file is read.
    QString TableName(const QString& file) const {
        return server_ ? file : FolderPlace::TableFile(place_, file);
    }

private:
    // Must stay declared before server_, whose initializer reads it: members are initialized in
    // the order of their declaration.
    QString place_;
    bool server_;
};

// Every row of one source table into a load, in table order; gives the rows read.
qsizetype Feed(db::TTable& table, db::BulkLoad& load) {
    const int columns = static_cast<int>(table.Fields().size());
    qsizetype rows = 0;
    data::Scan(table, [&] {
        // The values stand in the order of table.Fields(), the same list the destination's layout
        // is made from, so each value meets its own column.
        QList<db::Value> row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row << table.FieldValue(table.Fields()[c].name);
        load.Add(row);
        ++rows;
    });
    return rows;
}

// With 120 rows read and 119 stored, this throws "... holds 119 rows after the copy, not 120". It
// is called inside the try block, so the mismatch undoes the whole copy.
void CheckCount(const QString& table, qsizetype read, qsizetype stored) {
    if (read != stored)
        throw Refusal(QStringLiteral("%1 holds %2 rows after the copy, not %3")
                          .arg(table)
                          .arg(stored)
                          .arg(read));
}

} // namespace

int RunCopyCommand(const QStringList& args, QTextStream& out, QTextStream& err) {
    core::CommandLine commandLine(QStringLiteral("tabletool copy"), false);
    commandLine.parser.setApplicationDescription(QStringLiteral(
        "Copies the four tables (stdata, bdata, vahed, show) with every row, in table order,\n"
        "from a folder of table files or a PostgreSQL server (a URL postgresql://...) to\n"
        "another. Nothing is written when any of the four is at the destination already,\n"
        "and a copy that fails leaves nothing there."));
    commandLine.parser.addPositionalArgument(QStringLiteral("SRC"),
                                             QStringLiteral("The folder or database to copy."));
    commandLine.parser.addPositionalArgument(
        QStringLiteral("DEST"), QStringLiteral("The folder or database that gets the tables."));
    // The condition tests whether there is an answer, not its value: an answer of 0 ends the
    // command here as well.
    if (const std::optional<int> answered = commandLine.Parse(args, out, err))
        return *answered;
    const QStringList places = commandLine.parser.positionalArguments();
    if (places.size() != 2)
        return commandLine.Misuse(QStringLiteral("A source and a destination expected."), err);
    const QString& from = places[0];
    const QString& to = places[1];
    const auto tables = data::DefaultSchema::All();

    // Every destination table must be new before anything is read or written.
    std::unique_ptr<db::ServerConnection> server;
    // Used only for a folder destination. For one, server stays null, and the later steps choose
    // their way by that.
    QDir folder;
    if (IsServerUrl(to)) {
        db::Database::CheckServerUrl(to);
        server = std::make_unique<db::ServerConnection>(to);
        for (const auto& [file, schema] : tables)
            if (db::ServerSchema::Exists(*server, schema.tableName))
                throw Refusal(QStringLiteral("the table %1 exists already on the server; it is "
                                             "not overwritten")
                                  .arg(schema.tableName));
    } else {
        FolderPlace::Require(to);
        folder = QDir(QFileInfo(to).absoluteFilePath());
        for (const auto& [file, schema] : tables)
            if (QFileInfo::exists(folder.filePath(file)))
                throw Refusal(QStringLiteral("%1 exists already; it is not overwritten")
                                  .arg(QDir::toNativeSeparators(folder.filePath(file))));
    }

    // Lines are held back until the end, so a copy that fails halfway prints no table as copied.
    QStringList report;
    QStringList made; // table files made so far, removed again when a later table fails
    try {
        // Made inside the try block, so that a source that is refused also passes through the
        // undoing below.
        const Source source(from);
        // On the server the four tables are one transaction: all of them come, or none.
        if (server)
            server->Begin({});
        for (const auto& [file, schema] : tables) {
            db::TTable table(QStringLiteral("Table1"), source.TableName(file));
            table.Open();
            // The name comes from the default schema but the columns from the source table as
            // opened, so the copy keeps the source's own layout.
            const db::TableSchema layout{schema.tableName, table.Fields(), 0};
            qsizetype read = 0, stored = 0;
            if (server) {
                db::ServerTableLoad load(*server, layout);
                read = Feed(table, load);
                stored = load.Commit();
            } else {
                db::TableFileLoad load(folder.filePath(file), layout);
                read = Feed(table, load);
                stored = load.Commit();
                // Noted only once Commit has returned, and before the count is checked, so a file
                // with the wrong number of rows is removed too.
                made << folder.filePath(file);
            }
            CheckCount(schema.tableName, read, stored);
            report << QStringLiteral("%1: copied %2 rows").arg(schema.tableName).arg(stored);
        }
        // Rules and rights are made after the rows but before the commit: an exception there takes
        // the tables back with it. The session defaults follow once the tables are committed.
        if (server) {
            report << SetUpServerTables(*server);
            server->Commit({});
            report << SetSessionDefaults(*server);
        }
    } catch (...) {
        if (server)
            server->Rollback();
        // Empty for a server destination, where the rollback does this work.
        for (const QString& file : made)
            QFile::remove(file);
        // Passes on the same exception, so the caller learns the first cause.
        throw;
    }
    for (const QString& line : report)
        out << line << "\n";
    return 0;
}
