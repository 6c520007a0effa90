/*
 * Copies a table into memory as column names and rows, so that a report no longer depends on the
 * table after Read. Connections enter the shared list on construction and leave it on destruction,
 * which is how a report finds one by name.
 */
#include "reports/TRvTableConnection.h"

#include "core/Exception.h"
#include "db/TTable.h"
#include "reports/ConnectionList.h"

namespace reports {

namespace {

// Moves the table's position from the first row to the end. Values follow the order of the
// columns, so an index means the same field in each row.
ReportData ReadRows(db::TTable& table) {
    ReportData data;
    table.First();
    for (const db::FieldDef& field : table.Fields()) {
        data.columns.append(field.name);
    }
    data.rows.reserve(static_cast<std::size_t>(table.RowCount()));
    while (!table.Eof()) {
        std::vector<db::Value> row;
        row.reserve(static_cast<std::size_t>(data.columns.size()));
        for (const QString& column : data.columns) {
            row.push_back(table.FieldValue(column));
        }
        data.rows.push_back(std::move(row));
        table.Next();
    }
    return data;
}

} // namespace

TRvTableConnection::TRvTableConnection(QString name, db::TTable* table)
    : name_(std::move(name)), table_(table) {
    ConnectionList::Add(this);
}

TRvTableConnection::~TRvTableConnection() {
    ConnectionList::Remove(this);
}

ReportData TRvTableConnection::Read() const {
    if (table_ == nullptr) {
        throw core::Exception(QStringLiteral("The data connection \"%1\" has no table").arg(name_),
                              QStringLiteral("EReportError"));
    }
    if (table_->Active()) {
        db::TTable cursor(table_->Name(), table_->TableName());
        cursor.Open();
        ReportData data = ReadRows(cursor);
        cursor.Close();
        return data;
    }
    table_->Open();
    // Closes the table on leaving the scope, also when reading throws; the rows have been copied
    // by then.
    struct CloseAgain {
        db::TTable& table;
        ~CloseAgain() { table.Close(); }
    } closeAgain{*table_};
    return ReadRows(*table_);
}

} // namespace reports
