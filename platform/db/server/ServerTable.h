#pragma once

#include "db/FieldDef.h"
#include "db/TableStorage.h"
#include "db/server/ServerObjects.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

struct pg_result;

namespace db {

class ServerConnection;
class ServerSnapshotRead;
class Snapshot;

// One table on a PostgreSQL server, shared by every component that names it in this run. The
// table carries a hidden ordering column ("row_order", an identity) so that table order is the
// order of insertion, and a row in the change table ("unitselection_changes") whose generation
// moves when rows are changed or deleted. Inserts take that row's lock (a trigger does, for every
// program), so rows are numbered in the order they are committed: a scan asks in one round trip
// for the generation and the rows past the last it holds, and reads the whole table again only
// when the generation moved.
class ServerTable final : public TableStorage {
public:
    // Names of the server objects the program's tables rely on (ServerObjects).
    static inline const QString& OrderColumn = ServerObjects::OrderColumn;
    static inline const QString& ChangeTable = ServerObjects::ChangeTable;
    static inline const QString& WriteTable = ServerObjects::WriteTable;
    static inline const QString& StoredByColumn = ServerObjects::StoredByColumn;
    static inline const QString& StoredAtColumn = ServerObjects::StoredAtColumn;
    // Columns of the program's own ("unitselection_stcode", through which a rule lets a value
    // through) are hidden likewise.
    static bool Hidden(const QString& column) {
        return column == OrderColumn || column == StoredByColumn || column == StoredAtColumn ||
               column.startsWith(u"unitselection_");
    }

    // The table named by a component's bare file name ("stdata.db" is the table "stdata").
    ServerTable(std::shared_ptr<ServerConnection> connection, const QString& fileName);
    ~ServerTable() override;

    const QString& Name() const { return name_; }
    const QList<FieldDef>& Fields() const override { return fields_; }
    bool ReadOnly() const override { return readOnly_; }
    bool Current() const override { return true; }

    std::shared_ptr<Snapshot> Rows() override;
    bool RowsPending() const override;
    bool RowsArriving() const override;
    void Insert(const QList<Value>& row) override;
    void DeleteAll() override;

    // A transaction holding the change row's lock: no other desk or program inserts meanwhile.
    void BeginWrite() override;
    void CommitWrite() override;
    void RollbackWrite() noexcept override;
    bool Writing() const override { return writing_; }

    // Every row in table order with who stored it and when, as the server writes them; raises
    // when the table was made before it kept them.
    void ReadOrigins(const std::function<void(const QList<Value>& row, const QString& storedBy,
                                              const QString& storedAt)>& each);

    // A value in PostgreSQL's text form, as bound to a statement.
    static std::optional<QByteArray> TextForm(const Value& value);
    // A field of a result in PostgreSQL's text form as the table reads it: by the field's type,
    // as text where it does not read as that type.
    static Value CellValue(const FieldDef& field, const pg_result* result, int row, int col);

private:
    void ReadSchema();
    // Reads the rows past the given order number; false when the generation moved.
    bool ReadFrom(std::int64_t after);
    // Reads every row again, streamed.
    void ReadWhole();

    std::shared_ptr<ServerConnection> connection_;
    QString name_;
    QList<FieldDef> fields_;
    bool readOnly_ = false;
    bool origins_ = false;
    QByteArray select_, insert_, deleteAll_;
    bool emptiedByFunction_ = false;
    QList<std::pair<QString, QString>> refusals_; // a rule's name, the window's words
    std::shared_ptr<Snapshot> snapshot_;
    // The first read, in the background, until the first scan takes it.
    std::unique_ptr<ServerSnapshotRead> read_;
    std::int64_t lastOrder_ = 0;
    std::int64_t generation_ = 0;
    bool writing_ = false;
    bool inTransaction_ = false;
};

} // namespace db
