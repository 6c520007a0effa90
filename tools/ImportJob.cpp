#include "ImportJob.h"

#include "FolderPlace.h"
#include "core/Exception.h"
#include "db/ParadoxSignature.h"
#include "legacy/ParadoxReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringList>
#include <algorithm>

namespace {

// The program's four tables come first, in the order an office thinks of them.
const QStringList kKnownTables = {QStringLiteral("stdata.db"), QStringLiteral("bdata.db"),
                                  QStringLiteral("vahed.db"), QStringLiteral("show.db")};

core::Exception Refusal(const QString& message) {
    return core::Exception(message, QStringLiteral("EImportError"));
}

QString Shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// The engine finds tables by file name: a new table file takes its legacy name in small letters,
// as the program asks for "stdata.db" whatever letters an old folder used.
QString TargetName(const QString& sourceName) {
    return sourceName.toLower();
}

bool IsParadoxTable(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && db::ParadoxSignature::Matches(file.read(128));
}

QList<ImportJob> FolderJobs(const QString& source, const QString& target) {
    if (QFileInfo(target).exists() && !QFileInfo(target).isDir())
        throw Refusal(
            QStringLiteral("%1 is a file; a folder is imported into a folder").arg(Shown(target)));
    QFileInfoList found = QDir(source).entryInfoList({QStringLiteral("*.db")},
                                                     QDir::Files | QDir::Readable | QDir::Hidden,
                                                     QDir::Name | QDir::IgnoreCase);
    if (found.isEmpty())
        throw Refusal(QStringLiteral("%1 holds no Paradox table: it has no table files (*.db)")
                          .arg(Shown(source)));
    // A folder of the new program's files, or of other programs' .db files, is not an old
    // office's folder: say so, rather than failing on whichever file comes first.
    if (std::none_of(found.begin(), found.end(),
                     [](const QFileInfo& f) { return IsParadoxTable(f.filePath()); })) {
        QStringList names;
        for (const QFileInfo& f : found)
            names << f.fileName();
        throw Refusal(
            QStringLiteral("%1 holds no Paradox table: none of its table files (%2) is one")
                .arg(Shown(source), names.join(QStringLiteral(", "))));
    }
    const auto rank = [](const QFileInfo& f) {
        const qsizetype known = kKnownTables.indexOf(f.fileName().toLower());
        return known < 0 ? kKnownTables.size() : known;
    };
    std::stable_sort(found.begin(), found.end(),
                     [&](const QFileInfo& a, const QFileInfo& b) { return rank(a) < rank(b); });
    QList<ImportJob> jobs;
    for (const QFileInfo& f : found)
        jobs.append({f.filePath(), QDir(target).filePath(TargetName(f.fileName()))});
    return jobs;
}

// Every target must be new, and no two tables may land on one file (STDATA.DB and stdata.db
// side by side in an old folder).
void CheckTargets(const QList<ImportJob>& jobs) {
    QSet<QString> targets;
    for (const ImportJob& job : jobs) {
        if (QFileInfo::exists(job.target))
            throw Refusal(
                QStringLiteral("%1 exists already; it is not overwritten").arg(Shown(job.target)));
        if (targets.contains(job.target))
            throw Refusal(
                QStringLiteral("two legacy tables would both become %1").arg(Shown(job.target)));
        targets.insert(job.target);
    }
}

} // namespace

QList<ImportJob> ImportJob::Plan(const QString& source, const QString& target) {
    const QFileInfo from(source);
    QList<ImportJob> jobs;
    if (from.isDir()) {
        FolderPlace::Require(source);
        jobs = FolderJobs(from.filePath(), target);
    } else if (from.exists()) {
        const QString file =
            QFileInfo(target).isDir() ? QDir(target).filePath(TargetName(from.fileName())) : target;
        // A new file goes into a folder that is there: none is made for a single table.
        FolderPlace::Require(QFileInfo(file).path());
        jobs.append({from.filePath(), file});
    } else {
        throw Refusal(QStringLiteral("%1 does not exist").arg(Shown(source)));
    }
    CheckTargets(jobs);
    return jobs;
}
