#include "ImportCommand.h"

#include "core/Exception.h"
#include "db/ParadoxCodePage.h"
#include "db/ParadoxReader.h"
#include "db/TTable.h"
#include "db/TableSchema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <vector>

namespace {

const QString kUsage = QStringLiteral("usage: tabletool import [--codepage N] SRC DEST\n");

// The program's four tables come first, in the order an office thinks of them.
const QStringList kKnownTables = {QStringLiteral("stdata.db"), QStringLiteral("bdata.db"),
                                  QStringLiteral("vahed.db"), QStringLiteral("show.db")};

struct Job {
    QString source;
    QString target;
};

struct ReadTable {
    Job job;
    int codePage = 0;
    db::TableSchema schema;
    QList<QList<db::Value>> rows;
    bool mislabelled = false;
};

core::Exception Refusal(const QString& message) {
    return core::Exception(message, QStringLiteral("EImportError"));
}

// The engine finds tables by file name: a new table file takes its legacy name in small letters,
// as the program asks for "stdata.db" whatever letters an old folder used.
QString TargetName(const QString& sourceName) {
    return sourceName.toLower();
}

QList<Job> FolderJobs(const QString& source, const QString& target) {
    const QDir dir(source);
    QFileInfoList found =
        dir.entryInfoList({QStringLiteral("*.db")}, QDir::Files | QDir::Readable | QDir::Hidden,
                          QDir::Name | QDir::IgnoreCase);
    const auto rank = [](const QFileInfo& f) {
        const qsizetype known = kKnownTables.indexOf(f.fileName().toLower());
        return known < 0 ? kKnownTables.size() : known;
    };
    std::stable_sort(found.begin(), found.end(),
                     [&](const QFileInfo& a, const QFileInfo& b) { return rank(a) < rank(b); });
    if (found.isEmpty()) {
        throw Refusal(
            QStringLiteral("%1 holds no table files (*.db)").arg(QDir::toNativeSeparators(source)));
    }
    QList<Job> jobs;
    for (const QFileInfo& f : found) {
        jobs.append({f.filePath(), QDir(target).filePath(TargetName(f.fileName()))});
    }
    return jobs;
}

// Every target must be new, and no two tables may land on one file (STDATA.DB and stdata.db
// side by side in an old folder), before anything is written.
void CheckTargets(const QList<Job>& jobs) {
    QSet<QString> targets;
    for (const Job& job : jobs) {
        const QString shown = QDir::toNativeSeparators(job.target);
        if (QFileInfo::exists(job.target)) {
            throw Refusal(QStringLiteral("%1 exists already; it is not overwritten").arg(shown));
        }
        if (targets.contains(job.target)) {
            throw Refusal(QStringLiteral("two legacy tables would both become %1").arg(shown));
        }
        targets.insert(job.target);
    }
}

// Persian offices often have tables labelled Western (1252) that hold Arabic-script bytes; those
// bytes include some that 1252 leaves undefined, which decode to control characters.
bool LooksMislabelled(const ReadTable& table) {
    if (table.codePage != 1252) {
        return false;
    }
    for (const QList<db::Value>& row : table.rows) {
        for (const db::Value& v : row) {
            if (v.kind() == db::Value::Kind::Text) {
                for (const QChar c : v.Text()) {
                    if (c.unicode() >= 0x80 && c.unicode() <= 0x9F) {
                        return true;
                    }
                }
            }
        }
    }
    return false;
}

ReadTable Read(const Job& job, int codePage) {
    const db::ParadoxReader reader(job.source, codePage);
    ReadTable table;
    table.job = job;
    table.codePage = reader.CodePage();
    table.schema = reader.Schema(QFileInfo(job.target).completeBaseName());
    table.rows = reader.Rows();
    table.mislabelled = codePage == 0 && LooksMislabelled(table);
    return table;
}

// Appends the rows to a new, empty table file through the engine, one by one in table order, and
// gives the number of rows that the file holds when read back.
qsizetype Fill(const ReadTable& table) {
    db::TTable out(QStringLiteral("Table1"), QFileInfo(table.job.target).absoluteFilePath());
    out.Open();
    const QList<db::FieldDef>& fields = table.schema.fields;
    for (const QList<db::Value>& row : table.rows) {
        out.Append();
        for (qsizetype i = 0; i < fields.size(); ++i) {
            out.SetFieldValue(fields[i].name, row[i]);
        }
        out.Post();
    }
    out.Close();
    out.Open();
    const qsizetype stored = out.RowCount();
    out.Close();
    return stored;
}

} // namespace

int RunImportCommand(const QStringList& args, QTextStream& out, QTextStream& err) {
    int codePage = 0;
    QStringList paths;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == u"--codepage" || a.startsWith(u"--codepage=")) {
            const QString number =
                a == u"--codepage" ? (i + 1 < args.size() ? args[++i] : QString()) : a.mid(11);
            bool ok = false;
            codePage = number.toInt(&ok);
            if (!ok || codePage <= 0) {
                err << kUsage;
                return 2;
            }
        } else if (a.startsWith(u"--")) {
            err << kUsage;
            return 2;
        } else {
            paths << a;
        }
    }
    if (paths.size() != 2) {
        err << kUsage;
        return 2;
    }
    if (codePage > 0 && !db::ParadoxCodePage::IsKnown(codePage)) {
        throw Refusal(QStringLiteral("code page %1 is not known").arg(codePage));
    }

    const QFileInfo source(paths[0]);
    const QString target = paths[1];
    QList<Job> jobs;
    if (source.isDir()) {
        if (QFileInfo(target).exists() && !QFileInfo(target).isDir()) {
            throw Refusal(QStringLiteral("%1 is a file; a folder is imported into a folder")
                              .arg(QDir::toNativeSeparators(target)));
        }
        jobs = FolderJobs(source.filePath(), target);
    } else if (source.exists()) {
        const QString file = QFileInfo(target).isDir()
                                 ? QDir(target).filePath(TargetName(source.fileName()))
                                 : target;
        jobs.append({source.filePath(), file});
    } else {
        throw Refusal(QStringLiteral("%1 does not exist").arg(QDir::toNativeSeparators(paths[0])));
    }
    CheckTargets(jobs);

    // Everything is read, and so checked, before the first file is written: a damaged table stops
    // the import with nothing half done.
    std::vector<ReadTable> tables;
    for (const Job& job : jobs) {
        tables.push_back(Read(job, codePage));
    }
    if (source.isDir() && !QDir().mkpath(target)) {
        throw Refusal(
            QStringLiteral("cannot make the folder %1").arg(QDir::toNativeSeparators(target)));
    }

    QStringList created;
    QStringList report;
    try {
        for (const ReadTable& t : tables) {
            t.schema.CreateFile(t.job.target);
            created << t.job.target;
            const qsizetype stored = Fill(t);
            if (stored != t.rows.size()) {
                throw Refusal(QStringLiteral("%1 holds %2 rows after the import, not %3")
                                  .arg(QDir::toNativeSeparators(t.job.target))
                                  .arg(stored)
                                  .arg(t.rows.size()));
            }
            report << QStringLiteral("%1: read %2 rows, wrote %3 rows to %4 (code page %5)")
                          .arg(QFileInfo(t.job.source).fileName())
                          .arg(t.rows.size())
                          .arg(stored)
                          .arg(QDir::toNativeSeparators(t.job.target))
                          .arg(t.codePage);
            if (t.mislabelled) {
                report << QStringLiteral(
                    "  note: its texts hold bytes that code page 1252 leaves undefined; a Persian "
                    "table labelled 1252 usually holds 1256 text: if its names look wrong, delete "
                    "the new file and import it again with --codepage 1256");
            }
        }
    } catch (...) {
        // No half-imported folder is left behind: the files that this run made go again.
        for (const QString& file : created) {
            QFile::remove(file);
        }
        throw;
    }
    for (const QString& line : report) {
        out << line << "\n";
    }
    return 0;
}
