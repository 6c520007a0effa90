#pragma once

#include <QList>
#include <QString>

// One old table and the new table file that it becomes.
struct ImportJob {
    QString source;
    QString target;

    // The jobs of an import from a folder or a single file, the program's four tables first, each
    // new file named as the program opens it. Refuses a source that holds no Paradox table, a
    // target that exists already and two tables that would land on one file, before anything is
    // written.
    static QList<ImportJob> Plan(const QString& source, const QString& target);
};
