#pragma once

#include "db/BulkLoad.h"
#include "db/TableSchema.h"
#include "db/files/SqliteStatement.h"

#include <QString>
#include <memory>

struct sqlite3;

namespace db {

// A bulk load into a new table file: the file is made with the schema's layout, the rows go in
// through one prepared statement inside one transaction, and the commit is made durable as every
// commit of the program's tables is (rollback journal, full synchronisation). A load that does
// not reach its commit removes the file again.
class TableFileLoad final : public BulkLoad {
public:
    // Refuses a file that exists already.
    TableFileLoad(QString path, TableSchema schema);
    ~TableFileLoad() override;

    void Add(const QList<Value>& row) override;
    qsizetype Commit() override;

private:
    [[noreturn]] void Fail(int code);
    void Discard() noexcept;

    QString path_;
    TableSchema schema_;
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> db_;
    SqliteStatement insert_;
    bool finished_ = false;
};

} // namespace db
