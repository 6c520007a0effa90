#pragma once

#include "db/TableRule.h"
#include "db/TableSchema.h"

#include <QList>
#include <QString>
#include <utility>

namespace data {

// The layout of the four table files as this program creates them.
class DefaultSchema {
public:
    static db::TableSchema Student();   // stdata.db
    static db::TableSchema Course();    // bdata.db
    static db::TableSchema Selection(); // vahed.db
    static db::TableSchema Report();    // show.db

    // The four schemas with their file names, in start-up order: what the storages make the
    // program's empty tables to (TableFileSchema::CreateAll, ServerSchema::Create).
    static QList<std::pair<QString, db::TableSchema>> All();
    // The same four schemas alone.
    static QList<db::TableSchema> Schemas();
    // What the windows keep between the rows, for a server to keep too: one student and one
    // course per code, and a selection row naming a stored student (or none, code 0: a confirm
    // that found no student) and a stored course. A student's two sets of selections from two
    // openings, and any number of units, stay allowed.
    static QList<db::TableRule> Rules();
};

} // namespace data
