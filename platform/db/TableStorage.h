#pragma once

#include "db/FieldDef.h"
#include "db/Value.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>

namespace db {

class Snapshot;

// Where one table's rows live: a table file in the working directory, or a table on a database
// server. Every component that names the table shares one storage; the component keeps its states,
// its operations and its messages whichever storage runs.
class TableStorage {
public:
    // Gives the storage of a table named by its bare file name ("stdata.db"), opened when no
    // component holds it yet.
    using Opener = std::function<std::shared_ptr<TableStorage>(const QString& tableName)>;

    // The storage of the table that a component names, from the opener this run chose. A run that
    // chose none raises the engine's error.
    static std::shared_ptr<TableStorage> Acquire(const QString& tableName);
    // Installed by the place that chooses where a run keeps its tables, which alone knows the
    // storages; the engine only calls it.
    static void UseOpener(Opener opener);

    virtual ~TableStorage() = default;
    TableStorage(const TableStorage&) = delete;
    TableStorage& operator=(const TableStorage&) = delete;

    // The fields in column order.
    virtual const QList<FieldDef>& Fields() const = 0;
    // The line of the engine's messages that names where the rows live ("File: ..."); empty when
    // the messages name no place.
    virtual QString StorageLine() const { return {}; }
    // True when rows may be read but not added or deleted.
    virtual bool ReadOnly() const = 0;
    // Whether the table is still the one acquired, with the same rights; when it is not, a
    // component takes it afresh before it reads or writes.
    virtual bool Current() const = 0;

    // The rows as now committed, with those of another program or desk; read again only as far as
    // they changed.
    virtual std::shared_ptr<Snapshot> Rows() = 0;
    // True while the rows are still being read after the table was opened: Rows() then waits for
    // them, and raises what only the read found wrong.
    virtual bool RowsPending() const { return false; }
    // True while those rows are still coming in on a thread of their own: Rows() would wait for
    // them now. False once they are all there, and for rows that are not read in the background.
    virtual bool RowsArriving() const { return false; }
    // What an open finds wrong without reading the rows, while they are pending: a table that can
    // no longer be reached (a file locked past the busy timeout, say) raises the engine's error.
    virtual void CheckReachable() {}
    // Stores one row whole or not at all; the rows follow.
    virtual void Insert(const QList<Value>& row) = 0;
    // Deletes every row at once; the rows become empty.
    virtual void DeleteAll() = 0;

    // A write that spans several steps (a test and the row it allows, or the rows of one confirm):
    // from Begin to Commit no other program or desk adds a row to this table, and the rows stored
    // in between are kept all together or not at all. Rollback drops them; it never fails.
    virtual void BeginWrite() = 0;
    virtual void CommitWrite() = 0;
    virtual void RollbackWrite() noexcept = 0;
    virtual bool Writing() const = 0;

protected:
    TableStorage() = default;
};

} // namespace db
