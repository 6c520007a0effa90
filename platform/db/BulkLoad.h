#pragma once

#include "db/Value.h"

#include <QList>

namespace db {

// Rows streamed into a new table in one transaction, whatever holds the table. Nothing is kept
// unless Commit succeeds: an error on the way, or an end without Commit, takes the new table away
// again, so that a failed load never leaves a table with part of its rows.
class BulkLoad {
public:
    virtual ~BulkLoad() = default;
    BulkLoad(const BulkLoad&) = delete;
    BulkLoad& operator=(const BulkLoad&) = delete;

    // One row, its values in the order of the schema's fields, each converted to its field's type
    // as an append converts it.
    virtual void Add(const QList<Value>& row) = 0;
    // Makes the rows durable in one commit and gives the number of rows that the table now holds,
    // as read back from it.
    virtual qsizetype Commit() = 0;

protected:
    BulkLoad() = default;
};

} // namespace db
