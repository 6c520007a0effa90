#pragma once

#include <QString>
#include <QStringList>

namespace testsupport {

// The tabletool program of this build, run as a process.
class TableTool {
public:
    struct Result {
        int exitCode = -1;
        QString out;
        QString err;
    };

    static Result Run(const QStringList& args);
    // The rows of a table file as `tabletool dump` shows them; a failed dump fails the test.
    static QString Dump(const QString& file);
};

} // namespace testsupport
