#pragma once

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
};

} // namespace data
