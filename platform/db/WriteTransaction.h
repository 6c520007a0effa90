#pragma once

#include <memory>

namespace db {

class TTable;
class TableStorage;

// One write to a table that spans several steps, as a guard: made, it opens the table (nothing if
// open already) and begins the write on its storage, so that no other program or desk adds a row
// until it ends; Commit keeps every row posted in between, and a guard that ends without Commit
// (an error, an early return) drops them all. The component itself may be closed and opened again
// meanwhile: the write stays with the table.
class WriteTransaction {
public:
    explicit WriteTransaction(TTable& table);
    ~WriteTransaction();
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;

    // Keeps the rows and ends the write; nothing once it has ended.
    void Commit();
    // Ends the write now, dropping its rows, as the end of the guard would.
    void Rollback() noexcept;

private:
    std::shared_ptr<TableStorage> storage_;
};

} // namespace db
