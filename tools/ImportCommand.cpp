#include "ImportCommand.h"

#include "DeskGroups.h"
#include "ImportInterrupt.h"
#include "ImportJob.h"
#include "ImportOptions.h"
#include "ImportProgress.h"
#include "ServerUrl.h"
#include "SessionDefaults.h"
#include "core/Exception.h"
#include "data/DefaultSchema.h"
#include "db/choice/Database.h"
#include "db/files/TableFileLoad.h"
#include "db/server/ServerConnection.h"
#include "db/server/ServerSchema.h"
#include "db/server/ServerTableLoad.h"
#include "legacy/ParadoxCodePage.h"
#include "legacy/ParadoxReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>
#include <vector>

namespace {

core::Exception Refusal(const QString& message) {
    return core::Exception(message, QStringLiteral("EImportError"));
}

QString Shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// Persian offices often have tables labelled Western (1252) that hold Arabic-script bytes; those
// bytes include some that 1252 leaves undefined, which decode to control characters.
bool HoldsUndefined1252(const QList<db::Value>& row) {
    for (const db::Value& v : row) {
        if (v.kind() != db::Value::Kind::Text)
            continue;
        for (const QChar c : v.TextView()) {
            if (c.unicode() >= 0x80 && c.unicode() <= 0x9F)
                return true;
        }
    }
    return false;
}

// One old table opened and its structure checked, before any new file is made.
struct OpenTable {
    ImportJob job;
    std::unique_ptr<db::ParadoxReader> reader;
};

// What one table's import came to.
struct Written {
    qsizetype stored = 0;
    bool mislabelled = false;
};

// The table a job makes: the new file's base name ("stdata"), also on a server.
QString TableName(const ImportJob& job) {
    return QFileInfo(job.target).completeBaseName();
}

// Where the rows of a job go: a new table file, named after the table it holds, or a new table on
// the server.
std::unique_ptr<db::BulkLoad> NewTable(const ImportJob& job, const db::ParadoxReader& reader,
                                       db::ServerConnection* server) {
    if (server != nullptr)
        return std::make_unique<db::ServerTableLoad>(*server, reader.Schema(TableName(job)));
    return std::make_unique<db::TableFileLoad>(job.target, reader.Schema(TableName(job)));
}

// Streams the rows of one old table into its new table in one transaction; a failure on the way
// leaves no new table.
Written Load(const OpenTable& table, bool codePageNamed, db::ServerConnection* server) {
    const db::ParadoxReader& reader = *table.reader;
    const std::unique_ptr<db::BulkLoad> load = NewTable(table.job, reader, server);
    const bool watch1252 = !codePageNamed && reader.CodePage() == 1252;
    Written written;
    {
        ImportProgress progress(QFileInfo(table.job.source).fileName(), reader.RowCount());
        reader.ReadRows([&](const QList<db::Value>& row) {
            ImportInterrupt::Check();
            load->Add(row);
            if (watch1252 && !written.mislabelled)
                written.mislabelled = HoldsUndefined1252(row);
            progress.Row();
        });
    }
    ImportInterrupt::Check();
    written.stored = load->Commit();
    return written;
}

// The closing line of one table, with what its header claimed that the blocks did not bear out.
QStringList Report(const OpenTable& table, const Written& written, bool onServer) {
    const db::ParadoxReader& reader = *table.reader;
    QString line =
        QStringLiteral("%1: read %2 rows, wrote %3 rows to %4 (code page %5)")
            .arg(QFileInfo(table.job.source).fileName())
            .arg(reader.RowCount())
            .arg(written.stored)
            .arg(onServer ? QStringLiteral("the table %1 on the server").arg(TableName(table.job))
                          : Shown(table.job.target))
            .arg(reader.CodePage());
    if (!reader.Notes().isEmpty())
        line += QStringLiteral("; %1, and the rows of its blocks were taken")
                    .arg(reader.Notes().join(QStringLiteral("; ")));
    QStringList lines{line};
    if (written.mislabelled)
        lines << QStringLiteral(
            "  note: its texts hold bytes that code page 1252 leaves undefined; a Persian "
            "table labelled 1252 usually holds 1256 text: if its names look wrong, delete "
            "the new file and import it again with --codepage 1256");
    return lines;
}

// The server named as the target, connected; none for a folder or a file.
std::unique_ptr<db::ServerConnection> ServerOf(const QString& target) {
    if (!IsServerUrl(target))
        return nullptr;
    db::Database::CheckServerUrl(target);
    return std::make_unique<db::ServerConnection>(target);
}

// On a server as in a folder, nothing is overwritten.
void RefuseExistingServerTables(db::ServerConnection& server, const QList<ImportJob>& jobs) {
    for (const ImportJob& job : jobs)
        if (db::ServerSchema::Exists(server, TableName(job)))
            throw Refusal(
                QStringLiteral("the table %1 exists already on the server; it is not overwritten")
                    .arg(TableName(job)));
}

// Every table is opened, and its header, fields and block chain checked, before the first table
// is written: a damaged table stops the import with nothing half done.
std::vector<OpenTable> OpenAll(const QList<ImportJob>& jobs, int codePage) {
    std::vector<OpenTable> tables;
    for (const ImportJob& job : jobs)
        tables.push_back({job, std::make_unique<db::ParadoxReader>(job.source, codePage)});
    return tables;
}

// Writes every table, one transaction each (on a server, all in one), and gives their closing
// lines. When one fails, nothing of the run is kept: the files that it made go again, and on the
// server the transaction takes every new table with it.
QStringList WriteAll(const std::vector<OpenTable>& tables, bool codePageNamed,
                     db::ServerConnection* server) {
    QStringList created;
    QStringList report;
    const ImportInterrupt interrupt;
    try {
        if (server)
            server->Begin({});
        for (const OpenTable& table : tables) {
            const Written written = Load(table, codePageNamed, server);
            created << table.job.target;
            if (written.stored != table.reader->RowCount())
                throw Refusal(QStringLiteral("%1 holds %2 rows after the import, not %3")
                                  .arg(Shown(table.job.target))
                                  .arg(written.stored)
                                  .arg(table.reader->RowCount()));
            report << Report(table, written, server != nullptr);
        }
        if (server) {
            report << SetUpServerTables(*server);
            server->Commit({});
            report << SetSessionDefaults(*server);
        }
    } catch (...) {
        if (server)
            server->Rollback();
        else
            for (const QString& file : created)
                QFile::remove(file);
        throw;
    }
    return report;
}

} // namespace

int RunImportCommand(const QStringList& args, QTextStream& out, QTextStream& err) {
    const std::variant<ImportOptions, int> parsed = ImportOptions::Parse(args, out, err);
    if (const int* answered = std::get_if<int>(&parsed))
        return *answered;
    const ImportOptions* options = &std::get<ImportOptions>(parsed);
    if (options->codePage > 0 && !db::ParadoxCodePage::IsKnown(options->codePage))
        throw Refusal(QStringLiteral("code page %1 is not known").arg(options->codePage));

    const std::unique_ptr<db::ServerConnection> server = ServerOf(options->target);
    const QList<ImportJob> jobs = ImportJob::Plan(options->source, options->target);
    if (server)
        RefuseExistingServerTables(*server, jobs);
    const std::vector<OpenTable> tables = OpenAll(jobs, options->codePage);
    if (!server && QFileInfo(options->source).isDir() && !QDir().mkpath(options->target))
        throw Refusal(QStringLiteral("cannot make the folder %1").arg(Shown(options->target)));
    for (const QString& line : WriteAll(tables, options->codePage > 0, server.get()))
        out << line << "\n";
    return 0;
}
