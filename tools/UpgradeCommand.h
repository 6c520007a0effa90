#pragma once

#include <QStringList>
#include <QTextStream>

// tabletool upgrade URL: brings the tables that an earlier version made on a server up to this
// version's rules and rights, and says what it did.
int RunUpgradeCommand(const QStringList& args, QTextStream& out, QTextStream& err);
