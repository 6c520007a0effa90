/*
 * Makes a new table and fills it through one COPY stream, so that the table and its rows appear
 * together or not at all. The constructor creates the table and opens the stream, Add collects
 * rows as text and sends them in blocks, and Commit closes the stream and counts the rows. A
 * failure at any step, or destruction before Commit, goes through Discard, after which the load
 * cannot be used again.
 */
#include "db/server/ServerTableLoad.h"

#include "db/EngineError.h"
#include "db/FieldConversion.h"
#include "db/Identifier.h"
#include "db/server/ServerConnection.h"
#include "db/server/ServerSchema.h"
#include "db/server/ServerTable.h"

#include <QStringList>
#include <libpq-fe.h>

namespace db {
namespace {

// Compared after each complete row, so a block holds whole rows and may exceed 262144 bytes by
// part of the last one.
constexpr qsizetype FlushBytes = qsizetype{256} * 1024;

// A value in COPY's text form: \N for none; a backslash, tab, line feed or carriage return in a
// text escaped.
void AppendCopyValue(QByteArray& out, const Value& value) {
    const std::optional<QByteArray> text = ServerTable::TextForm(value);
    if (!text) {
        out += "\\N";
        return;
    }
    // Working byte by byte suits UTF-8, where these four characters never occur inside a longer
    // sequence. A text \N becomes \\N and so stays distinct from null.
    for (const char c : *text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
}

} // namespace

ServerTableLoad::ServerTableLoad(ServerConnection& connection, TableSchema schema)
    : connection_(connection), schema_(std::move(schema)) {
    if (!connection_.InTransaction()) {
        connection_.Begin(schema_.tableName);
        ownTransaction_ = true;
    }
    try {
        ServerSchema::CreateIn(connection_, {schema_});
        QStringList columns;
        for (const FieldDef& f : schema_.fields)
            columns << QuoteIdentifier(f.name);
        connection_.CopyBegin(QStringLiteral("COPY %1 (%2) FROM STDIN")
                                  .arg(QuoteIdentifier(schema_.tableName), columns.join(u", "))
                                  .toUtf8(),
                              schema_.tableName);
        copying_ = true;
    } catch (...) {
        // The destructor does not run when a constructor raises, so the cleanup has to be done
        // here.
        Discard();
        throw;
    }
}

ServerTableLoad::~ServerTableLoad() {
    if (!finished_)
        Discard();
}

void ServerTableLoad::Discard() noexcept {
    // The stream is cancelled first, so that the rollback meets a connection no longer taking
    // rows.
    if (copying_)
        connection_.CopyCancel();
    copying_ = false;
    // The table goes with the transaction; a joined one is the caller's to roll back.
    if (ownTransaction_)
        connection_.Rollback();
    finished_ = true;
}

void ServerTableLoad::Add(const QList<Value>& row) {
    if (finished_)
        throw EngineError::Make({QStringLiteral("The load has ended; no row can be added."),
                                 QStringLiteral("Table: %1").arg(schema_.tableName)});
    const QList<FieldDef>& fields = schema_.fields;
    try {
        for (qsizetype i = 0; i < fields.size(); ++i) {
            if (i > 0)
                buffer_ += '\t';
            // A short row is filled up with nulls and surplus values are ignored: with three
            // fields, a row of 1 and 2 is sent as 1, 2 and \N.
            AppendCopyValue(buffer_,
                            i < row.size() ? FieldConversion::Convert(fields[i], row[i]) : Value());
        }
        buffer_ += '\n';
        if (buffer_.size() >= FlushBytes)
            Flush();
    } catch (...) {
        // A failed conversion can leave half a line in the buffer, so the whole load ends, not
        // just this row.
        Discard();
        throw;
    }
}

void ServerTableLoad::Flush() {
    if (!buffer_.isEmpty())
        connection_.CopyData(buffer_, schema_.tableName);
    buffer_.clear();
}

qsizetype ServerTableLoad::Commit() {
    if (finished_)
        throw EngineError::Make({QStringLiteral("The load has ended; it cannot be committed."),
                                 QStringLiteral("Table: %1").arg(schema_.tableName)});
    qsizetype stored = -1;
    try {
        Flush();
        // Cleared before CopyEnd: if that call raises, Discard rolls back without cancelling a
        // stream already being closed. If Flush raises, the flag is still set and the stream is
        // cancelled.
        copying_ = false;
        connection_.CopyEnd(schema_.tableName);
        const ServerResult count = connection_.Exec(QStringLiteral("SELECT count(*) FROM %1")
                                                        .arg(QuoteIdentifier(schema_.tableName))
                                                        .toUtf8()
                                                        .constData(),
                                                    {}, schema_.tableName);
        stored = QByteArray(PQgetvalue(count.get(), 0, 0)).toLongLong();
        // A joined transaction is left open, so the rows counted here become lasting only when its
        // owner commits.
        if (ownTransaction_)
            connection_.Commit(schema_.tableName);
    } catch (...) {
        Discard();
        throw;
    }
    finished_ = true;
    return stored;
}

} // namespace db
