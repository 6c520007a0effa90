#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// What `tabletool import` was asked to do: the old table or folder, where the new tables go, and
// the code page named for the old texts (0: each table's own).
struct ImportOptions {
    static const QString kUsage;

    QString source;
    QString target;
    int codePage = 0;

    // The options of a command line given after the word "import"; nothing when they do not
    // follow the usage.
    static std::optional<ImportOptions> Parse(const QStringList& args);
};
