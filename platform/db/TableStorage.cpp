#include "db/TableStorage.h"

#include "db/choice/Database.h"
#include "db/files/TableFile.h"

namespace db {

std::shared_ptr<TableStorage> TableStorage::Acquire(const QString& tableName) {
    if (Database::OnServer())
        return Database::ServerTableNamed(tableName);
    return TableFile::Acquire(tableName);
}

} // namespace db
