#include "ImportCommand.h"

int RunImportCommand(const QStringList&, QTextStream&, QTextStream& err) {
    err << "tabletool: import is not available in this build\n";
    return 1;
}
