#include "db/server/ServerTable.h"

#include "db/EngineError.h"
#include "db/Identifier.h"
#include "db/Snapshot.h"
#include "db/server/ServerConnection.h"
#include "db/server/ServerSnapshotRead.h"

#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <libpq-fe.h>
#include <vector>

namespace db {
namespace {

QByteArray Utf8(const QString& text) {
    return text.toUtf8();
}

// One field of a result in text form into a snapshot column, as a whole read adds it.
void AddCell(SnapshotColumn& column, const FieldDef& field, const PGresult* result, int row,
             int col) {
    if (PQgetisnull(result, row, col))
        column.AddNull();
    else
        ServerSnapshotRead::AddCell(column, field, PQgetvalue(result, row, col),
                                    PQgetlength(result, row, col));
}

} // namespace

Value ServerTable::CellValue(const FieldDef& field, const PGresult* result, int row, int col) {
    // Through a one-row column, so that a delta reads exactly as a whole read does.
    SnapshotColumn column;
    AddCell(column, field, result, row, col);
    const Value value = column.At(0);
    // The column ends with this method, so a text is rebuilt as a Value of its own instead of
    // being returned as the column gave it.
    return value.kind() == Value::Kind::Text ? Value(value.Text()) : value;
}

ServerTable::ServerTable(std::shared_ptr<ServerConnection> connection, const QString& fileName)
    : connection_(std::move(connection)), name_(QFileInfo(fileName).completeBaseName()) {
    // Must come before the background read, which needs fields_; it also raises for a missing or
    // unsuitable table before a thread is started.
    ReadSchema();
    // The rows are read in the background, as a table file's are; the first scan waits for them.
    read_ = std::make_unique<ServerSnapshotRead>(
        ServerSnapshotRead::Source{connection_->Url(), connection_->Deadline(), name_, fields_});
}

ServerTable::~ServerTable() {
    // Ends a write left open, so that the shared connection does not stay in its transaction.
    RollbackWrite();
}

bool ServerTable::RowsPending() const {
    // True until Rows takes the read or DeleteAll drops it, even if the thread has already
    // finished.
    return read_ != nullptr;
}

bool ServerTable::RowsArriving() const {
    return read_ && !read_->Ended();
}

void ServerTable::ReadSchema() {
    const ServerResult result = connection_->Exec(
        "SELECT a.attname, format_type(a.atttypid, a.atttypmod), "
        "has_any_column_privilege(a.attrelid, 'INSERT') AND NOT pg_is_in_recovery() "
        "AND NOT current_setting('transaction_read_only')::boolean, "
        "has_table_privilege(a.attrelid, 'DELETE') OR to_regprocedure('unitselection_empty(text)') "
        "IS NULL, (SELECT string_agg(c.conname || E'\\t' || d.description, E'\\n') FROM "
        "pg_constraint c JOIN pg_description d ON d.objoid = c.oid AND d.classoid = "
        "'pg_constraint'::regclass WHERE c.conrelid = a.attrelid) "
        "FROM pg_attribute a WHERE a.attrelid = to_regclass($1) AND a.attnum > 0 "
        "AND NOT a.attisdropped ORDER BY a.attnum",
        {Utf8(QuoteIdentifier(name_))}, name_);
    const PGresult* r = result.get();
    bool ordered = false;
    bool deletes = true;
    QString refusals;
    for (int row = 0; row < PQntuples(r); ++row) {
        const QString column = QString::fromUtf8(PQgetvalue(r, row, 0));
        readOnly_ = PQgetvalue(r, row, 2)[0] != 't';
        deletes = PQgetvalue(r, row, 3)[0] == 't';
        refusals = QString::fromUtf8(PQgetvalue(r, row, 4));
        if (column == OrderColumn)
            ordered = true;
        else if (column == StoredByColumn)
            origins_ = true;
        else if (!Hidden(column))
            fields_ << FieldDef::FromDeclaration(column, QString::fromUtf8(PQgetvalue(r, row, 1)));
    }
    if (PQntuples(r) == 0)
        throw EngineError::Make({QStringLiteral("The table does not exist on the database server."),
                                 QStringLiteral("Table: %1").arg(name_)});
    if (!ordered || fields_.isEmpty())
        throw EngineError::Make(
            {QStringLiteral("The table on the database server was not made for this program: it "
                            "has no column \"%1\". Make the tables with: tabletool create URL")
                 .arg(OrderColumn),
             QStringLiteral("Table: %1").arg(name_)});

    const QString table = QuoteIdentifier(name_);
    QStringList columns, selected, parameters;
    for (int i = 0; i < fields_.size(); ++i) {
        columns << QuoteIdentifier(fields_[i].name);
        selected << QStringLiteral("t.") + QuoteIdentifier(fields_[i].name);
        parameters << QStringLiteral("$%1").arg(i + 1);
    }
    const QString order = QuoteIdentifier(OrderColumn);
    // One statement, so one view of the table: the generation and the rows past a number (none:
    // a single row of nulls beside the generation). The rows come in the server's order and are
    // put in table order here: sorting a whole table on the server would spill to disk.
    select_ = Utf8(QStringLiteral("SELECT c.\"generation\", t.%1, %2 FROM %3 c LEFT JOIN %4 t ON "
                                  "t.%1 > $2 WHERE c.\"table_name\" = $1")
                       .arg(order, selected.join(u", "), QuoteIdentifier(ChangeTable), table));
    insert_ = Utf8(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                       .arg(table, columns.join(u", "), parameters.join(u", ")));
    // A desk's login may not delete: the report table is emptied through the owner's function.
    deleteAll_ = deletes ? Utf8(QStringLiteral("DELETE FROM %1").arg(table))
                         : QByteArrayLiteral("SELECT \"unitselection_empty\"($1)");
    emptiedByFunction_ = !deletes;
    // The windows' words for a row that a rule of the table refuses, by the rule's name.
    for (const QString& line : refusals.split(u'\n', Qt::SkipEmptyParts))
        if (const qsizetype tab = line.indexOf(u'\t'); tab > 0)
            refusals_.append({line.left(tab), line.mid(tab + 1)});
}

// Suppose the snapshot ends at 40 with generation 7. If the server still says 7 and returns 42 and
// 41, they are sorted, appended as 41 and 42, and lastOrder_ becomes 42. If it says 8, nothing is
// appended and the caller reads the whole table.
bool ServerTable::ReadFrom(std::int64_t after) {
    const ServerResult result =
        connection_->Exec(select_.constData(), {Utf8(name_), QByteArray::number(after)}, name_);
    const PGresult* r = result.get();
    const int rows = PQntuples(r);
    if (rows == 0)
        throw EngineError::Make(
            {QStringLiteral("The table on the database server was not made for this program: the "
                            "change table holds no row for it. Make the tables with: tabletool "
                            "create URL"),
             QStringLiteral("Table: %1").arg(name_)});
    const std::int64_t generation = std::strtoll(PQgetvalue(r, 0, 0), nullptr, 10);
    // Compared before the snapshot is touched: after a change or a deletion the rows already held
    // may be wrong, and appending would not mend them.
    if (generation != generation_)
        return false;
    const int columns = static_cast<int>(fields_.size());
    // The rows in table order: by their ordering number, which the server hands out in the
    // order of the commits.
    std::vector<std::pair<std::int64_t, int>> order;
    order.reserve(static_cast<std::size_t>(rows));
    // The null order number marks the row that carries just the generation, when there is nothing
    // new.
    for (int row = 0; row < rows; ++row)
        if (!PQgetisnull(r, row, 1))
            order.emplace_back(std::strtoll(PQgetvalue(r, row, 1), nullptr, 10), row);
    std::sort(order.begin(), order.end());
    QList<Value> values(columns);
    for (const auto& [number, row] : order) {
        for (int c = 0; c < columns; ++c)
            values[c] = CellValue(fields_[c], r, row, c + 2);
        snapshot_->Append(values);
    }
    // With no new rows the old mark stays, so the next scan asks from the same place.
    if (!order.empty())
        lastOrder_ = order.back().first;
    return true;
}

void ServerTable::ReadWhole() {
    const ServerSnapshotRead::Rows rows = ServerSnapshotRead::Read(
        *connection_, {connection_->Url(), connection_->Deadline(), name_, fields_});
    snapshot_ = rows.snapshot;
    lastOrder_ = rows.lastOrder;
    generation_ = rows.generation;
}

void ServerTable::ReadOrigins(
    const std::function<void(const QList<Value>&, const QString&, const QString&)>& each) {
    if (!origins_)
        throw EngineError::Make(
            {QStringLiteral("The table on the database server does not record who stored its rows: "
                            "it was made before it did. Add the columns with: ALTER TABLE %1 ADD "
                            "COLUMN %2 text NOT NULL DEFAULT session_user, ADD COLUMN %3 "
                            "timestamptz NOT NULL DEFAULT now()")
                 .arg(QuoteIdentifier(name_), StoredByColumn, StoredAtColumn),
             QStringLiteral("Table: %1").arg(name_)});
    QStringList columns;
    for (const FieldDef& f : fields_)
        columns << QuoteIdentifier(f.name);
    columns << QuoteIdentifier(StoredByColumn) << QuoteIdentifier(StoredAtColumn);
    const ServerResult result = connection_->Exec(
        Utf8(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                 .arg(columns.join(u", "), QuoteIdentifier(name_), QuoteIdentifier(OrderColumn)))
            .constData(),
        {}, name_);
    const PGresult* r = result.get();
    const int count = static_cast<int>(fields_.size());
    // One list is refilled for each row, so a callback that keeps the values must copy them.
    QList<Value> values(count);
    for (int row = 0; row < PQntuples(r); ++row) {
        for (int c = 0; c < count; ++c)
            values[c] = CellValue(fields_[c], r, row, c);
        each(values, QString::fromUtf8(PQgetvalue(r, row, count)),
             QString::fromUtf8(PQgetvalue(r, row, count + 1)));
    }
}

std::shared_ptr<Snapshot> ServerTable::Rows() {
    if (read_) {
        // Taken out first: a failed read is not waited for again; the next scan reads here.
        const std::unique_ptr<ServerSnapshotRead> read = std::move(read_);
        try {
            const ServerSnapshotRead::Rows rows = read->Take();
            snapshot_ = rows.snapshot;
            lastOrder_ = rows.lastOrder;
            generation_ = rows.generation;
        } catch (const core::Exception& e) {
            // A first read that gave up behind another's lock is made again now: the lock may be
            // gone since, and where it is not, this read tells of it.
            if (!e.Message().contains(u"(55P03)"))
                throw;
        }
    }
    if (!snapshot_ || !ReadFrom(lastOrder_))
        ReadWhole();
    return snapshot_;
}

std::optional<QByteArray> ServerTable::TextForm(const Value& value) {
    switch (value.kind()) {
    case Value::Kind::Null:
        // No text at all stands for null, which keeps it apart from an empty string.
        return std::nullopt;
    case Value::Kind::Integer:
        return QByteArray::number(static_cast<qlonglong>(value.Integer()));
    case Value::Kind::Real: {
        const double v = value.Real();
        if (std::isnan(v))
            return QByteArrayLiteral("NaN");
        if (std::isinf(v))
            return v > 0 ? QByteArrayLiteral("Infinity") : QByteArrayLiteral("-Infinity");
        // Seventeen significant digits bring a double back unchanged: 0.1 is sent as
        // 0.10000000000000001 and reads back as the same number.
        return QByteArray::number(v, 'g', 17);
    }
    case Value::Kind::Text:
        return value.TextView().toUtf8();
    }
    return std::nullopt;
}

void ServerTable::Insert(const QList<Value>& row) {
    ServerParams params;
    params.reserve(static_cast<std::size_t>(row.size()));
    for (const Value& v : row)
        params.push_back(TextForm(v));
    try {
        connection_->Exec(insert_.constData(), params, name_);
        connection_->NoteRow(name_, params);
    } catch (const core::Exception& e) {
        QStringList lines{QStringLiteral("The row could not be stored.")};
        // A rule that another program's row made the window's own test miss: its words first.
        for (const auto& [rule, words] : refusals_)
            if (e.Message().contains(u'"' + rule + u'"'))
                lines.prepend(words);
        throw EngineError::Make(lines + e.Message().split(u'\n'));
    }
    // The next scan reads the row back with those of other desks, in the order they were stored.
}

void ServerTable::DeleteAll() {
    connection_->Exec(deleteAll_.constData(),
                      emptiedByFunction_ ? ServerParams{Utf8(name_)} : ServerParams{}, name_);
    read_.reset(); // what it reads is gone
    snapshot_.reset();
}

// A read-only table opens no transaction and takes no lock, yet still counts as writing, so the
// matching commit or rollback works the same way. inTransaction_ is set only when the transaction
// was begun here; in a joined one the lock lasts until its owner ends it.
void ServerTable::BeginWrite() {
    if (writing_)
        return;
    if (!readOnly_) {
        if (!connection_->InTransaction()) {
            connection_->BeginWrite(name_);
            inTransaction_ = true;
        }
        try {
            connection_->Exec("SELECT \"unitselection_lock\"($1)", {Utf8(name_)}, name_);
        } catch (...) {
            // writing_ is still false here, so the rollback keeps the snapshot: nothing has been
            // written yet.
            RollbackWrite();
            throw;
        }
    }
    writing_ = true;
}

void ServerTable::CommitWrite() {
    if (!writing_)
        return;
    // Both flags are cleared before the commit, so if it raises, a later RollbackWrite or the
    // destructor does not act on this write again.
    writing_ = false;
    if (inTransaction_) {
        inTransaction_ = false;
        try {
            connection_->Commit(name_);
        } catch (...) {
            // A scan during the write may have cached rows that the failed commit did not store.
            snapshot_.reset();
            throw;
        }
    }
}

// Does nothing when no write is open. In a joined transaction it only drops the snapshot and
// leaves the rollback to the transaction's owner.
void ServerTable::RollbackWrite() noexcept {
    if (inTransaction_) {
        connection_->Rollback();
        inTransaction_ = false;
    }
    if (writing_)
        snapshot_.reset(); // it may hold rows of the write
    writing_ = false;
}

} // namespace db
