#include "db/TTable.h"

#include "db/EngineError.h"
#include "db/FieldConversion.h"
#include "db/Snapshot.h"
#include "db/TableStorage.h"

namespace db {

TTable::TTable(QString name, QString tableName)
    : name_(std::move(name)), tableName_(std::move(tableName)) {}

TTable::~TTable() = default;

QString TTable::StorageLine() const {
    return storage_ ? storage_->StorageLine() : QString();
}

bool TTable::ReadOnly() const {
    return storage_ && storage_->ReadOnly();
}

void TTable::Open() {
    owner_.Check();
    if (Active())
        return;
    AcquireStorage();
    state_ = TDataSetState::dsBrowse;
    if (storage_->RowsPending()) {
        storage_->CheckReachable();
        rows_.reset();
        rowCount_ = current_ = 0;
        eof_ = true;
        rowsPending_ = true;
        return;
    }
    First();
}

bool TTable::RowsArriving() const {
    owner_.Check();
    return Active() && rowsPending_ && storage_->RowsArriving();
}

void TTable::AcquireStorage() {
    storage_ = TableStorage::Acquire(tableName_);
    // A table opened afresh may have other fields: the names found before no longer hold.
    if (hitsStorage_.lock() != storage_) {
        hits_.clear();
        lastHit_ = 0;
        hitsStorage_ = storage_;
    }
}

void TTable::FollowStorage() {
    // A component open for long must not keep a table that was removed, replaced, damaged behind
    // the engine's back or given other permissions: it takes the table as it now is.
    if (!storage_->Current())
        AcquireStorage();
}

void TTable::Close() {
    owner_.Check();
    DropPendingRow();
    rowsPending_ = false;
    rows_.reset();
    storage_.reset();
    rowCount_ = current_ = 0;
    eof_ = true;
    state_ = TDataSetState::dsInactive;
}

void TTable::ThrowClosed() const {
    throw EngineError::Dataset(name_, QStringLiteral("Cannot perform this operation on a "
                                                     "closed dataset"));
}

void TTable::DropPendingRowNow() {
    pending_.clear();
    state_ = TDataSetState::dsBrowse;
}

void TTable::First() {
    RequireActive();
    // A row left pending by a failed append is dropped, never stored by moving on.
    DropPendingRow();
    FollowStorage();
    TakeRows();
}

void TTable::TakeRows() const {
    owner_.Check();
    // Taken once, whether or not the read succeeds: a failed read leaves an empty table, as a
    // failed open did, and the next first row reads again.
    rowsPending_ = false;
    rows_ = storage_->Rows();
    rowCount_ = rows_->Rows();
    current_ = 0;
    eof_ = rowCount_ == 0;
}

void TTable::WalkWhere(QStringView fieldName, QStringView text, const std::function<void()>& onRow,
                       TextMatch match) {
    Candidates found;
    while (!Eof()) {
        // A row being appended is read as the walk reads it (its own values), and dropped by Next.
        if (state_ == TDataSetState::dsBrowse) {
            PassRowsNotReading(fieldName, text, match, found);
            if (eof_)
                break;
        }
        if (FieldValue(fieldName).ReadsAs(text, match))
            onRow();
        Next();
    }
}

void TTable::PassRowsNotReading(QStringView fieldName, QStringView text, TextMatch match,
                                Candidates& found) {
    // The action may have gone back to the first row, and the rows may be new: looked up afresh.
    const int field = FieldNumber(fieldName);
    if (found.of != rows_ || found.column != field) {
        // A small table has no index: its rows are passed one by one.
        const std::shared_ptr<const TextIndex> index = rows_->TextIndexOf(field);
        found = {rows_, field, index ? index->Rows() : 0,
                 index ? index->RowsReading(rows_->Column(field), text, match)
                       : std::vector<std::uint32_t>{}};
    }
    qsizetype row = current_;
    const qsizetype covered = std::min(found.covered, rowCount_);
    if (row < covered) {
        const auto next =
            std::lower_bound(found.rows.begin(), found.rows.end(), static_cast<std::uint32_t>(row));
        row = next == found.rows.end() ? covered : std::min<qsizetype>(*next, covered);
    }
    // Rows appended after the index was made, or every row without one, one by one.
    const SnapshotColumn& column = rows_->Column(field);
    while (row < rowCount_ && row >= covered && !column.ReadsAs(row, text, match))
        ++row;
    if (row == rowCount_) {
        current_ = rowCount_ - 1;
        eof_ = true;
    } else {
        current_ = row;
    }
}

int TTable::FieldIndexSlow(QStringView fieldName) const {
    for (std::size_t i = 0; i < hits_.size(); ++i)
        if (Spelled(hits_[i], fieldName)) {
            lastHit_ = i;
            return hits_[i].index;
        }
    const int found = FindField(fieldName);
    // Enough room for every field under a few spellings; a name beyond that is simply searched.
    if (hits_.size() < 64) {
        hits_.push_back({fieldName.toString(), found});
        lastHit_ = hits_.size() - 1;
    }
    return found;
}

int TTable::FindField(QStringView fieldName) const {
    const QList<FieldDef>& fields = Fields();
    // Names are mostly written as declared: an exact match is cheap and comes first.
    int found = -1;
    for (int i = 0; i < fields.size() && found < 0; ++i)
        if (fieldName == fields[i].name)
            found = i;
    for (int i = 0; i < fields.size() && found < 0; ++i)
        if (fieldName.compare(fields[i].name, Qt::CaseInsensitive) == 0)
            found = i;
    if (found < 0)
        throw EngineError::Dataset(name_, QStringLiteral("Field '%1' not found").arg(fieldName));
    return found;
}

const QList<FieldDef>& TTable::Fields() const {
    RequireActive();
    return storage_->Fields();
}

qsizetype TTable::RowCount() const {
    if (rowsPending_)
        TakeRows();
    return rowCount_;
}

void TTable::Append() {
    RequireActive();
    FollowStorage();
    if (storage_->ReadOnly())
        throw EngineError::Dataset(name_, QStringLiteral("Cannot modify a read-only dataset"));
    pending_ = QList<Value>(Fields().size());
    state_ = TDataSetState::dsInsert;
}

void TTable::SetFieldValue(QStringView fieldName, const Value& value) {
    RequireActive();
    const int index = FieldIndex(fieldName);
    if (state_ != TDataSetState::dsInsert)
        throw EngineError::Dataset(name_, QStringLiteral("Dataset not in edit or insert mode"));
    pending_[index] = FieldConversion::Convert(storage_->Fields()[index], value);
}

void TTable::Post() {
    RequireActive();
    if (state_ != TDataSetState::dsInsert)
        throw EngineError::Dataset(name_, QStringLiteral("Dataset not in edit or insert mode"));
    storage_->Insert(pending_);
    DropPendingRow();
    // The component stays on the row it was on; the next scan goes back to the first row.
}

void TTable::EmptyTable() {
    owner_.Check();
    // A closed component reaches the table only for the deletion, and stays closed.
    if (Active())
        FollowStorage();
    const std::shared_ptr<TableStorage> storage =
        Active() ? storage_ : TableStorage::Acquire(tableName_);
    if (storage->ReadOnly())
        throw EngineError::Dataset(name_, QStringLiteral("Cannot modify a read-only dataset"));
    DropPendingRow();
    storage->DeleteAll();
    if (Active())
        First();
}

} // namespace db
