#pragma once

#include <QStringList>
#include <QTextStream>

// tabletool import [--codepage N] SRC DEST: old Paradox tables into new table files.
int RunImportCommand(const QStringList& args, QTextStream& out, QTextStream& err);
