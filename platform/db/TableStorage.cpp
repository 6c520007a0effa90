/*
 * Forwards each request for a table to one process-wide opener, which UseOpener must install
 * before the first Acquire.
 */
#include "db/TableStorage.h"

#include "db/EngineError.h"

namespace db {
namespace {

// Built on first use, so static initialization order does not matter.
TableStorage::Opener& Chosen() {
    static TableStorage::Opener opener;
    return opener;
}

} // namespace

std::shared_ptr<TableStorage> TableStorage::Acquire(const QString& tableName) {
    const Opener& opener = Chosen();
    if (!opener)
        throw EngineError::Make({QStringLiteral("No storage is chosen for the tables of this run."),
                                 QStringLiteral("Table: %1").arg(tableName)});
    return opener(tableName);
}

void TableStorage::UseOpener(Opener opener) {
    Chosen() = std::move(opener);
}

} // namespace db
