#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>
#include <variant>

// What `tabletool import` was asked to do: the old table or folder, where the new tables go, and
// the code page named for the old texts (0: each table's own).
struct ImportOptions {
    QString source;
    QString target;
    int codePage = 0;

    // The options of a command line given after the word "import", or the exit code when the
    // command line is answered already: its help printed, or a misuse told on the error stream.
    static std::variant<ImportOptions, int> Parse(const QStringList& args, QTextStream& out,
                                                  QTextStream& err);
};
