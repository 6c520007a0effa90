#pragma once

#include "db/FieldDef.h"
#include "db/OwningThread.h"
#include "db/Snapshot.h"
#include "db/Value.h"

#include <QList>
#include <QString>
#include <QStringView>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace db {

class TableStorage;
class WriteTransaction;

enum class TDataSetState { dsInactive, dsBrowse, dsInsert };

// The table component: a named cursor over one table, kept in the storage this run chose
// (TableStorage: a table file of the working directory, or a table on the database server). It
// reads a table from its first row to its end and appends rows; it never changes a row, and deletes
// rows only all at once, by emptying the table.
//
// The engine is used from one thread only, the one that made the component: components, storages,
// snapshots and the values read from them are not to be shared between threads (debug builds check
// it). Only a table file's first read of its rows runs on a thread of its own, which shares nothing
// with this one until it has ended (SnapshotRead).
class TTable {
public:
    explicit TTable(QString name, QString tableName = {});
    ~TTable();
    TTable(const TTable&) = delete;
    TTable& operator=(const TTable&) = delete;

    const QString& Name() const { return name_; }
    const QString& TableName() const { return tableName_; }
    // The line that names the open table's file in the engine's messages; empty when closed.
    QString StorageLine() const;

    TDataSetState State() const { return state_; }
    bool Active() const { return state_ != TDataSetState::dsInactive; }
    bool ReadOnly() const;

    // Opens the table named by TableName (a bare file name, "stdata.db") in the storage this run
    // chose; nothing happens if the component is open already. A missing, locked, damaged or
    // foreign table raises the engine's error. Opening never creates a table. It does not wait for
    // rows still being read in the background: the component stands at the first row, and its
    // first read of the rows waits for them (raising damage that only a full read finds).
    void Open();
    // True while the open component's rows are still being read in the background, so that its
    // first read of them would wait now; asked without waiting. False when closed.
    bool RowsArriving() const;
    void Close();

    void First();
    void Next() {
        RequireActive();
        DropPendingRow();
        if (rowsPending_) [[unlikely]]
            TakeRows();
        if (current_ + 1 < rowCount_)
            ++current_;
        else
            eof_ = true;
    }
    bool Eof() const {
        owner_.Check();
        if (rowsPending_) [[unlikely]]
            TakeRows();
        return eof_;
    }
    // Moves by a number of rows among those the scan noted; past the last row it stands at the
    // end of the table, before the first at the first row.
    void MoveBy(qsizetype distance) {
        RequireActive();
        DropPendingRow();
        if (rowsPending_) [[unlikely]]
            TakeRows();
        const qsizetype target = current_ + distance;
        eof_ = rowCount_ == 0 || target >= rowCount_;
        current_ = rowCount_ == 0 ? 0 : std::clamp<qsizetype>(target, 0, rowCount_ - 1);
    }

    // The named field of the current row; field names are matched without regard to letter case.
    Value FieldValue(QStringView fieldName) const {
        RequireActive();
        const int index = FieldIndex(fieldName);
        if (state_ == TDataSetState::dsInsert)
            return pending_[index];
        if (rowsPending_) [[unlikely]]
            TakeRows();
        if (rowCount_ == 0)
            return {};
        return rows_->At(current_, index);
    }

    // The number of a field of the open table, found as FieldValue finds it (same error).
    int FieldNumber(QStringView fieldName) const {
        RequireActive();
        return FieldIndex(fieldName);
    }
    // The rows the scan reads (noted by First()) and the row it stands at: a reader may keep what
    // it read by position instead of copying it, since rows of a snapshot never change.
    const std::shared_ptr<const Snapshot>& ScanRows() const {
        if (rowsPending_) [[unlikely]]
            TakeRows();
        return rows_;
    }
    qsizetype RecNo() const { return current_; }

    // The walk from the row the component stands at to the end of the table (Next after Next),
    // acting only on the rows whose field reads as the text (Value::ReadsAs): the action runs on
    // each of them in table order, the component standing at it, and the component ends at the end
    // of the table. On every other row a walk would only read the field and compare it, which
    // never raises and changes nothing; those rows are passed by in the snapshot's cells instead,
    // so the action meets the same rows in the same order, with the same errors, as in the walk.
    // The field is looked up at the first row, as the walk's first read looks it up: an unknown
    // field raises there, and an empty table never looks. The rows that read as the text are
    // found through the column's index (Snapshot::TextIndexOf), without a pass over the others.
    // With TextMatch::Name the field reads as the text as a name does (Value::ReadsAs).
    void WalkWhere(QStringView fieldName, QStringView text, const std::function<void()>& onRow,
                   TextMatch match = TextMatch::Exact);

    void Append();
    void SetFieldValue(QStringView fieldName, const Value& value);
    // Stores the row being appended and goes back to browsing, on the row it was on. A store that
    // fails raises and keeps the row pending with its values: posted again, or dropped by Close,
    // First, Next or MoveBy.
    void Post();

    // Deletes every row of the table, whether the component is open or closed; the component keeps
    // its state, an open one standing at the end of the now empty table. A row being appended is
    // dropped. A read-only table raises "Cannot modify a read-only dataset".
    void EmptyTable();

    // The fields of the open table, in column order.
    const QList<FieldDef>& Fields() const;
    // Rows of the current snapshot; refreshed by First().
    qsizetype RowCount() const;

private:
    friend class WriteTransaction;

    // A field name as the program last spelled it, and the field it found.
    struct NameHit {
        QString name;
        int index = -1;
    };

    void AcquireStorage();
    void FollowStorage();
    // The rows of the storage, the component at their first row. Const, and the state it sets
    // mutable, because an open that found the rows still being read left the component standing at
    // its first row already: only the rows come now, at the first read, which is const to its
    // caller.
    void TakeRows() const;
    void RequireActive() const {
        owner_.Check();
        if (state_ == TDataSetState::dsInactive)
            ThrowClosed();
    }
    [[noreturn]] void ThrowClosed() const;
    void DropPendingRow() {
        if (state_ == TDataSetState::dsInsert)
            DropPendingRowNow();
    }
    void DropPendingRowNow();
    // The rows of a snapshot's column that may read as a text, from its index.
    struct Candidates {
        std::shared_ptr<const Snapshot> of;
        int column = -1;
        qsizetype covered = 0; // the rows the index covers
        std::vector<std::uint32_t> rows;
    };
    // From the row the component stands at to the first whose field reads as the text, or to the
    // end of the table when none does; the component open, at a row, not appending.
    void PassRowsNotReading(QStringView fieldName, QStringView text, TextMatch match,
                            Candidates& found);
    // The field's column. A scan asks for the same few names on every row, mostly in the same
    // order: the name found last and the one after it are tried first. Names are matched by their
    // spelling, never by where the caller's string lies (a temporary string may reuse the place of
    // another name).
    static bool Spelled(const NameHit& hit, QStringView fieldName) {
        return hit.name.size() == fieldName.size() &&
               std::char_traits<char16_t>::compare(QStringView(hit.name).utf16(), fieldName.utf16(),
                                                   static_cast<std::size_t>(fieldName.size())) == 0;
    }
    int FieldIndex(QStringView fieldName) const {
        if (!hits_.empty()) {
            if (Spelled(hits_[lastHit_], fieldName))
                return hits_[lastHit_].index;
            const std::size_t next = lastHit_ + 1 == hits_.size() ? 0 : lastHit_ + 1;
            if (Spelled(hits_[next], fieldName)) {
                lastHit_ = next;
                return hits_[next].index;
            }
        }
        return FieldIndexSlow(fieldName);
    }
    int FieldIndexSlow(QStringView fieldName) const;
    int FindField(QStringView fieldName) const;

    QString name_;
    QString tableName_;
    TDataSetState state_ = TDataSetState::dsInactive;
    std::shared_ptr<TableStorage> storage_;
    // Set by TakeRows, also from a const read.
    mutable std::shared_ptr<const Snapshot> rows_;
    mutable qsizetype rowCount_ = 0;   // rows of the snapshot when the scan went to its first row
    mutable bool rowsPending_ = false; // opened while the rows were being read; taken at first read
    mutable qsizetype current_ = 0;
    mutable bool eof_ = true;
    QList<Value> pending_;
    // Names looked up on the fields of hitsStorage_; forgotten when the component opens another
    // storage.
    mutable std::vector<NameHit> hits_;
    mutable std::size_t lastHit_ = 0;
    std::weak_ptr<const TableStorage> hitsStorage_;
    [[no_unique_address]] OwningThread owner_;
};

} // namespace db
