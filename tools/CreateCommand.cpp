#include "CreateCommand.h"

#include "data/DefaultSchema.h"
#include "data/Tables.h"

#include <QDir>

int RunCreateCommand(const QStringList& args, QTextStream& out, QTextStream& err) {
    if (args.size() != 1) {
        err << "usage: tabletool create DIR\n";
        return 2;
    }
    const QDir dir(args[0]);
    if (!dir.exists()) {
        err << "tabletool: the folder does not exist: " << args[0] << "\n";
        return 1;
    }
    data::DefaultSchema::CreateAll(dir.path());
    for (const auto& [file, schema] : data::DefaultSchema::All())
        out << "created " << dir.filePath(file) << "\n";
    return 0;
}
