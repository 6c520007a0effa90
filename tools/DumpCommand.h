#pragma once

#include <QStringList>
#include <QTextStream>

// tabletool dump FILE: the rows of a table file as tab-separated lines.
int RunDumpCommand(const QStringList& args, QTextStream& out, QTextStream& err);
