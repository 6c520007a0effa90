#pragma once

#include <QStringList>
#include <QTextStream>

// tabletool copy SRC DEST: the four tables with every row, from a folder of table files to a
// database server, the other way round, or between two of either.
int RunCopyCommand(const QStringList& args, QTextStream& out, QTextStream& err);
