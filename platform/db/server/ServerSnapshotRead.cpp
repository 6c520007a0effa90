/*
 * Reads a whole server table into a snapshot, either on a background thread or directly on a
 * caller's connection. The constructor starts a thread whose Run opens its own connection and
 * calls Read; the outcome, rows or exception, stays in the object until Take joins the thread and
 * hands it over. Read builds its statements, fetches the generation and the row count, then
 * streams COPY lines through InOrderLoad, which splits them and passes each value to AddCell. If
 * the ordering numbers do not rise, the partial snapshot is dropped and the rows are streamed
 * again, sorted by the server.
 */
#include "db/server/ServerSnapshotRead.h"

#include "db/EngineError.h"
#include "db/Identifier.h"
#include "db/LookedUpFields.h"
#include "db/Snapshot.h"
#include "db/server/ServerConnection.h"
#include "db/server/ServerObjects.h"

#include <QStringList>
#include <charconv>
#include <cstring>
#include <libpq-fe.h>

namespace db {
namespace {

// A field of COPY's text form without its escapes (\\, \t, \n, \r, \b, \f, \v and octal ones).
QByteArray Unescaped(const char* text, int length) {
    QByteArray out;
    out.reserve(length);
    for (int i = 0; i < length; ++i) {
        // A backslash that is the last byte has nothing to escape and is kept as it stands.
        if (text[i] != '\\' || i + 1 == length) {
            out += text[i];
            continue;
        }
        const char c = text[++i];
        switch (c) {
        case 't':
            out += '\t';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 'b':
            out += '\b';
            break;
        case 'f':
            out += '\f';
            break;
        case 'v':
            out += '\v';
            break;
        default:
            if (c >= '0' && c <= '7') {
                int value = c - '0';
                // At most two more octal digits follow the first: for \101 the value goes 1, 8,
                // 65, which is the letter A.
                for (int n = 0; n < 2 && i + 1 < length && text[i + 1] >= '0' && text[i + 1] <= '7';
                     ++n)
                    value = value * 8 + (text[++i] - '0');
                out += static_cast<char>(value);
            } else {
                // The backslash is dropped and the character kept, so a doubled backslash becomes
                // one.
                out += c;
            }
        }
    }
    return out;
}

} // namespace

ServerSnapshotRead::ServerSnapshotRead(Source source) : source_(std::move(source)) {
    // Started in the body, when every member is already constructed, because Run uses them at
    // once.
    thread_ = std::thread([this] { Run(); });
}

ServerSnapshotRead::~ServerSnapshotRead() {
    // Requested before the join; otherwise destruction would wait until the whole table had been
    // streamed.
    stop_.Request();
    Snapshot::JoinReader(thread_, owner_, rows_.snapshot);
}

ServerSnapshotRead::Rows ServerSnapshotRead::Take() {
    Snapshot::JoinReader(thread_, owner_, rows_.snapshot);
    if (failure_)
        std::rethrow_exception(failure_);
    // The snapshot is null when the read was stopped, so there is nothing to index then.
    if (rows_.snapshot)
        rows_.snapshot->StartTextIndexes();
    return rows_;
}

void ServerSnapshotRead::Run() noexcept {
    try {
        ServerConnection connection(source_.url, source_.deadline);
        connection.StopOn(&stop_);
        rows_ = Read(connection, source_);
    } catch (...) {
        // Kept for Take to raise on the calling thread; an exception leaving a thread's function
        // would end the program.
        failure_ = std::current_exception();
    }
    // Set after a failure too, and last, so that whoever sees it through Ended knows the result is
    // already written.
    ended_.store(true, std::memory_order_release);
}

void ServerSnapshotRead::AddCell(SnapshotColumn& column, const FieldDef& field, const char* text,
                                 int length) {
    switch (field.type) {
    case FieldDef::Type::Integer:
    case FieldDef::Type::SmallInt: {
        std::int64_t number = 0;
        const auto [end, ec] = std::from_chars(text, text + length, number);
        // The number must use up the whole text: "12.5" in an integer field parses as 12 but stops
        // at the point, so it is kept as text instead of being cut short.
        if (ec == std::errc() && end == text + length) {
            column.AddInteger(number);
            return;
        }
        break;
    }
    case FieldDef::Type::Real: {
        double number = 0;
        const auto [end, ec] = std::from_chars(text, text + length, number);
        if (ec == std::errc() && end == text + length) {
            column.AddReal(number);
            return;
        }
        break;
    }
    case FieldDef::Type::Text:
        break;
    }
    // Reached by text fields and by numbers that did not parse or did not fit their type.
    column.AddTextUtf8(QByteArrayView(text, length));
}

namespace {

// The statements of a read: the change table's generation with the row count, and the rows in
// the server's order or sorted by it.
struct Statements {
    QByteArray head;
    QByteArray copy[2];
};

Statements StatementsFor(const ServerSnapshotRead::Source& source) {
    // The ordering column comes first in every line; InOrderLoad relies on that and counts it as
    // column -1.
    QStringList selected{QuoteIdentifier(ServerObjects::OrderColumn)};
    for (const FieldDef& f : source.fields)
        selected << QuoteIdentifier(f.name);
    const QString table = QuoteIdentifier(source.table);
    Statements statements;
    statements.head = QStringLiteral("SELECT c.\"generation\", (SELECT count(*) FROM %1) FROM %2 c "
                                     "WHERE c.\"table_name\" = $1")
                          .arg(table, QuoteIdentifier(ServerObjects::ChangeTable))
                          .toUtf8();
    const QString rows =
        QStringLiteral("COPY (SELECT ") + selected.join(u", ") + QStringLiteral(" FROM ") + table;
    // The unsorted form is tried first, to spare the server a sort of the whole table.
    statements.copy[0] = (rows + QStringLiteral(") TO STDOUT")).toUtf8();
    statements.copy[1] =
        (rows + QStringLiteral(" ORDER BY ") + selected.front() + QStringLiteral(") TO STDOUT"))
            .toUtf8();
    return statements;
}

// COPY's rows into a fresh snapshot, as long as they come in table order.
struct InOrderLoad {
    const QList<FieldDef>& fields;
    std::shared_ptr<Snapshot> snapshot;
    std::int64_t last = 0; // the ordering number of the last row
    bool inOrder = true;

    void operator()(const char* line, int length) {
        // Lines that still arrive after the order broke are ignored; this pass is thrown away.
        if (!inOrder)
            return;
        const int columns = static_cast<int>(fields.size());
        int at = 0;
        // COPY escapes tabs and newlines inside values, so a bare one always ends a field. In
        // "7\tabc\n" the first field is the number 7, and the next starts at 2 with size 3.
        for (int c = -1; c < columns; ++c) {
            int stopAt = at;
            while (stopAt < length && line[stopAt] != '\t' && line[stopAt] != '\n')
                ++stopAt;
            const char* text = line + at;
            const int size = stopAt - at;
            at = stopAt + 1;
            if (c < 0) {
                std::int64_t number = 0;
                std::from_chars(text, text + size, number);
                // Strictly rising: with 5, 9, 7 the load breaks at 7, and a repeated number breaks
                // it as well. Tested before any cell of the row is added, so the columns stay
                // equally long.
                inOrder = number > last;
                last = number;
                if (!inOrder)
                    return;
                continue;
            }
            Cell(snapshot->Column(c), fields[c], text, size);
        }
        snapshot->EndRow();
    }

    static void Cell(SnapshotColumn& column, const FieldDef& field, const char* text, int size) {
        // Tested before unescaping: a real text of backslash and N arrives with its backslash
        // doubled, as three bytes, and so is not taken for null.
        if (size == 2 && text[0] == '\\' && text[1] == 'N') {
            column.AddNull();
        } else if (std::memchr(text, '\\', static_cast<std::size_t>(size)) == nullptr) {
            ServerSnapshotRead::AddCell(column, field, text, size);
        } else {
            const QByteArray plain = Unescaped(text, size);
            ServerSnapshotRead::AddCell(column, field, plain.constData(),
                                        static_cast<int>(plain.size()));
        }
    }
};

// Ends the read's own transaction, whichever way the read ends: it only read.
struct EndRead {
    ServerConnection& connection;
    bool own;
    ~EndRead() {
        if (own)
            connection.Rollback();
    }
};

} // namespace

ServerSnapshotRead::Rows ServerSnapshotRead::Read(ServerConnection& connection,
                                                  const Source& source) {
    const QString& name = source.table;
    const Statements sql = StatementsFor(source);
    const bool own = !connection.InTransaction();
    if (own)
        connection.Begin(name, "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
    // Declared after Begin, so it covers every later return and exception. A transaction the
    // caller had already opened is left open.
    const EndRead end{connection, own};

    const ServerResult result = connection.Exec(sql.head.constData(), {name.toUtf8()}, name);
    if (PQntuples(result.get()) == 0)
        throw EngineError::Make(
            {QStringLiteral("The table on the database server was not made for this program: the "
                            "change table holds no row for it. Make the tables with: tabletool "
                            "create URL"),
             QStringLiteral("Table: %1").arg(name)});
    Rows rows;
    rows.generation = std::strtoll(PQgetvalue(result.get(), 0, 0), nullptr, 10);
    const qsizetype count = std::strtoll(PQgetvalue(result.get(), 0, 1), nullptr, 10);

    // The rows come in the server's order, which is table order unless rows were deleted and
    // their room taken again; then they are read once more, sorted by the server.
    for (const bool sortedByServer : {false, true}) {
        // A new snapshot for each pass, so no rows of a broken pass remain.
        InOrderLoad load{source.fields,
                         std::make_shared<Snapshot>(static_cast<int>(source.fields.size()))};
        load.snapshot->Reserve(count);
        // False means the read was stopped; the caller gets Rows with a null snapshot.
        if (!connection.CopyOut(sql.copy[sortedByServer ? 1 : 0], name,
                                [&load](const char* line, int length) { load(line, length); }))
            return {};
        if (!load.inOrder)
            continue;
        load.snapshot->EndLoad();
        for (const int column : LookedUpFields::Columns(name, source.fields))
            load.snapshot->WantTextIndex(column);
        rows.snapshot = std::move(load.snapshot);
        // The last number is also the highest, since they rose strictly; it stays 0 for an empty
        // table. ServerTable later asks for the rows past it.
        rows.lastOrder = load.last;
        return rows;
    }
    // Reached only when the sorted pass breaks too, as it does if two rows share an ordering
    // number.
    throw EngineError::Make({QStringLiteral("The rows of the table came out of order."),
                             QStringLiteral("Table: %1").arg(name)});
}

} // namespace db
