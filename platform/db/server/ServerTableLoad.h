#pragma once

#include "db/BulkLoad.h"
#include "db/TableSchema.h"

#include <QByteArray>

namespace db {

class ServerConnection;

// A bulk load into a new table on a PostgreSQL server: the table is made with the schema's layout
// (and the program's ordering column and triggers) and the rows go in through COPY, in table
// order. On a connection outside a transaction the load is one transaction of its own; inside
// one, it joins it and the caller commits. A load that does not reach its commit leaves no table.
class ServerTableLoad final : public BulkLoad {
public:
    // Refuses a table that exists already.
    ServerTableLoad(ServerConnection& connection, TableSchema schema);
    ~ServerTableLoad() override;

    void Add(const QList<Value>& row) override;
    qsizetype Commit() override;

private:
    void Flush();
    void Discard() noexcept;

    ServerConnection& connection_;
    TableSchema schema_;
    bool ownTransaction_ = false;
    bool copying_ = false;
    bool finished_ = false;
    QByteArray buffer_;
};

} // namespace db
