#include "db/TableStorage.h"

#include "db/TableFile.h"

namespace db {

std::shared_ptr<TableStorage> TableStorage::Acquire(const QString& tableName) {
    return TableFile::Acquire(tableName);
}

} // namespace db
