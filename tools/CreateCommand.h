#pragma once

#include <QStringList>
#include <QTextStream>

// tabletool create DIR: the four empty table files of the default layout.
int RunCreateCommand(const QStringList& args, QTextStream& out, QTextStream& err);
