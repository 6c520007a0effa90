/*
 * Runs the tabletool program as a child process and collects its exit code and both output
 * streams.
 */
#include "support/TableTool.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace testsupport {

TableTool::Result TableTool::Run(const QStringList& args) {
    QProcess tool;
    tool.start(QStringLiteral(UNITSEL_TABLETOOL), args);
    // Waits up to 60 seconds; a timeout is a non-fatal failure that shows the arguments.
    EXPECT_TRUE(tool.waitForFinished(60000)) << args.join(u' ').toStdString();
    return {tool.exitCode(), QString::fromUtf8(tool.readAllStandardOutput()),
            QString::fromUtf8(tool.readAllStandardError())};
}

QString TableTool::Dump(const QString& file) {
    const Result r = Run({QStringLiteral("dump"), file});
    // The tool's error output becomes the failure's message.
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return r.out;
}

} // namespace testsupport
