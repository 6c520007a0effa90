#include "db/TTable.h"

#include "db/EngineError.h"
#include "db/FieldConversion.h"
#include "db/Snapshot.h"
#include "db/TableFile.h"

namespace db {

TTable::TTable(QString name, QString tableName)
    : name_(std::move(name)), tableName_(std::move(tableName)) {}

TTable::~TTable() = default;

void TTable::SetTableName(QString tableName) {
    Close();
    tableName_ = std::move(tableName);
}

bool TTable::ReadOnly() const {
    return file_ && file_->ReadOnly();
}

void TTable::Open() {
    if (Active())
        return;
    file_ = TableFile::Acquire(tableName_);
    state_ = TDataSetState::dsBrowse;
    First();
}

void TTable::Close() {
    DropPendingRow();
    rows_.reset();
    file_.reset();
    rowCount_ = current_ = 0;
    eof_ = true;
    state_ = TDataSetState::dsInactive;
}

void TTable::RequireActive() const {
    if (!Active())
        throw EngineError::Dataset(name_, QStringLiteral("Cannot perform this operation on a "
                                                         "closed dataset"));
}

void TTable::DropPendingRow() {
    pending_.clear();
    if (state_ == TDataSetState::dsInsert)
        state_ = TDataSetState::dsBrowse;
}

void TTable::First() {
    RequireActive();
    // A row left pending by a failed append is dropped, never stored by moving on.
    DropPendingRow();
    rows_ = file_->Rows();
    rowCount_ = rows_->Rows();
    current_ = 0;
    eof_ = rowCount_ == 0;
}

void TTable::Next() {
    RequireActive();
    DropPendingRow();
    if (current_ + 1 < rowCount_)
        ++current_;
    else
        eof_ = true;
}

bool TTable::Eof() const {
    return eof_;
}

int TTable::FieldIndex(QStringView fieldName) const {
    const QList<FieldDef>& fields = Fields();
    // Names are mostly written as declared: an exact match is cheap and comes first.
    for (int i = 0; i < fields.size(); ++i)
        if (fieldName == fields[i].name)
            return i;
    for (int i = 0; i < fields.size(); ++i)
        if (fieldName.compare(fields[i].name, Qt::CaseInsensitive) == 0)
            return i;
    throw EngineError::Dataset(name_, QStringLiteral("Field '%1' not found").arg(fieldName));
}

const QList<FieldDef>& TTable::Fields() const {
    RequireActive();
    return file_->Fields();
}

qsizetype TTable::RowCount() const {
    return rowCount_;
}

Value TTable::FieldValue(QStringView fieldName) const {
    const int index = FieldIndex(fieldName);
    if (state_ == TDataSetState::dsInsert)
        return pending_[index];
    if (rowCount_ == 0)
        return {};
    return rows_->At(current_, index);
}

void TTable::Append() {
    RequireActive();
    if (file_->ReadOnly())
        throw EngineError::Dataset(name_, QStringLiteral("Cannot modify a read-only dataset"));
    pending_ = QList<Value>(Fields().size());
    state_ = TDataSetState::dsInsert;
}

void TTable::SetFieldValue(QStringView fieldName, const Value& value) {
    RequireActive();
    const int index = FieldIndex(fieldName);
    if (state_ != TDataSetState::dsInsert)
        throw EngineError::Dataset(name_, QStringLiteral("Dataset not in edit or insert mode"));
    pending_[index] = FieldConversion::Convert(file_->Fields()[index], value);
}

void TTable::Post() {
    RequireActive();
    if (state_ != TDataSetState::dsInsert)
        throw EngineError::Dataset(name_, QStringLiteral("Dataset not in edit or insert mode"));
    file_->Insert(pending_);
    DropPendingRow();
    // The component stays on the row it was on; the next scan goes back to the first row.
}

void TTable::EmptyTable() {
    // A closed component reaches the file only for the deletion, and stays closed.
    const std::shared_ptr<TableFile> file = Active() ? file_ : TableFile::Acquire(tableName_);
    if (file->ReadOnly())
        throw EngineError::Dataset(name_, QStringLiteral("Cannot modify a read-only dataset"));
    DropPendingRow();
    file->DeleteAll();
    if (Active())
        First();
}

} // namespace db
