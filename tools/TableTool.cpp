// tabletool: makes, shows and converts the program's table files.

#include "CreateCommand.h"
#include "DumpCommand.h"
#include "ImportCommand.h"
#include "core/Exception.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>
#include <cstdio>

namespace {

void Usage(QTextStream& err) {
    err << "usage: tabletool create DIR\n"
           "       tabletool dump [--header] FILE\n"
           "       tabletool import [--codepage N] SRC DEST\n";
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        Usage(err);
        return 2;
    }
    const QString command = args.takeFirst();
    try {
        if (command == u"create")
            return RunCreateCommand(args, out, err);
        if (command == u"dump")
            return RunDumpCommand(args, out, err);
        if (command == u"import")
            return RunImportCommand(args, out, err);
    } catch (const core::Exception& e) {
        out.flush();
        err << "tabletool: " << e.Message() << "\n";
        return 1;
    }
    Usage(err);
    return 2;
}
