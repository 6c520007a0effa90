#pragma once

#include "db/FieldDef.h"
#include "db/Value.h"

#include <QList>
#include <QString>
#include <QStringView>
#include <memory>

namespace db {

class TableFile;
class Snapshot;

enum class TDataSetState { dsInactive, dsBrowse, dsInsert };

// The table component: a named cursor over one table file in the working directory. It reads a
// table from its first row to its end and appends rows; it never changes a row, and deletes rows
// only all at once, by emptying the table.
class TTable {
public:
    explicit TTable(QString name, QString tableName = {});
    ~TTable();
    TTable(const TTable&) = delete;
    TTable& operator=(const TTable&) = delete;

    const QString& Name() const { return name_; }
    const QString& TableName() const { return tableName_; }
    void SetTableName(QString tableName); // closes the component first

    TDataSetState State() const { return state_; }
    bool Active() const { return state_ != TDataSetState::dsInactive; }
    bool ReadOnly() const;

    // Opens the file named by TableName in the current working directory; nothing happens if the
    // component is open already. A missing, locked, damaged or foreign file raises the engine's
    // error. Opening never creates a file.
    void Open();
    void Close();

    void First();
    void Next();
    bool Eof() const;

    // The named field of the current row; field names are matched without regard to letter case.
    Value FieldValue(QStringView fieldName) const;

    void Append();
    void SetFieldValue(QStringView fieldName, const Value& value);
    void Post();

    // Deletes every row of the table file, whether the component is open or closed; the component
    // keeps its state, an open one standing at the end of the now empty table. A row being appended
    // is dropped. A read-only file raises "Cannot modify a read-only dataset".
    void EmptyTable();

    // The fields of the open table, in column order.
    const QList<FieldDef>& Fields() const;
    // Rows of the current snapshot; refreshed by First().
    qsizetype RowCount() const;

private:
    void RequireActive() const;
    int FieldIndex(QStringView fieldName) const;
    void DropPendingRow();

    QString name_;
    QString tableName_;
    TDataSetState state_ = TDataSetState::dsInactive;
    std::shared_ptr<TableFile> file_;
    std::shared_ptr<const Snapshot> rows_;
    qsizetype rowCount_ = 0; // rows of the snapshot when the scan went to its first row
    qsizetype current_ = 0;
    bool eof_ = true;
    QList<Value> pending_;
};

} // namespace db
