/*
 * Ties a write on a table's storage to the life of a guard, which ends it once, by Commit,
 * Rollback or the destructor.
 */
#include "db/WriteTransaction.h"

#include "db/TTable.h"
#include "db/TableStorage.h"

namespace db {

WriteTransaction::WriteTransaction(TTable& table) {
    table.Open();
    table.FollowStorage();
    storage_ = table.storage_;
    storage_->BeginWrite();
}

WriteTransaction::~WriteTransaction() {
    Rollback();
}

void WriteTransaction::Rollback() noexcept {
    if (const std::shared_ptr<TableStorage> storage = std::move(storage_))
        storage->RollbackWrite();
}

void WriteTransaction::Commit() {
    // Emptying storage_ first leaves the destructor's Rollback nothing to do, even when
    // CommitWrite throws.
    if (const std::shared_ptr<TableStorage> storage = std::move(storage_))
        storage->CommitWrite();
}

} // namespace db
