#pragma once

#include "db/TableRule.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace db {

class ServerConnection;

// The rules that the windows keep between the rows (TableRule), made server constraints, so that
// no program that goes around the windows breaks them: a unique key, or a foreign key onto the
// other table's unique column. A reference's exception goes through a hidden generated column
// that holds no value for it ("unitselection_<column>").
class ServerRules {
public:
    // Makes every rule that the tables' rows keep, inside the connection's transaction, and says
    // for each what became of it: made, there already, or not made because rows break it (named
    // by their row_order, at most ten) or the columns cannot carry it. A table is never refused
    // for its rows: it works without the rule.
    static QStringList Make(ServerConnection& connection, const QList<TableRule>& rules);
    // The constraint's name.
    static QString Name(const TableRule& rule);

private:
    static QString Describe(const TableRule& rule);
    // Why the rule cannot be made; empty when it can.
    static QString Obstacle(ServerConnection& connection, const TableRule& rule);
    // The rows that break the rule, as a line's words; empty when none does.
    static QString Breakers(ServerConnection& connection, const TableRule& rule);
    static void Add(ServerConnection& connection, const TableRule& rule);
};

} // namespace db
