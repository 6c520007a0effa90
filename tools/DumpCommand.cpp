/*
 * Writes the rows of one table as tab-separated text. RunDumpCommand checks the arguments, then
 * takes one of two paths: with --origin, DumpWithOrigins reads the rows over a connection of its
 * own; otherwise the shared choice in db::Database decides where a TTable finds its rows, and a
 * scan walks them. Both paths end in ShowRow and Shown, so fields are escaped alike. A server must
 * be chosen before the table is opened, and the choice goes back to files on the way out.
 */
#include "DumpCommand.h"

#include "ServerUrl.h"
#include "core/CommandLine.h"
#include "core/Exception.h"
#include "data/Scan.h"
#include "db/TTable.h"
#include "db/choice/Database.h"
#include "db/server/ServerConnection.h"
#include "db/server/ServerTable.h"

#include <QDir>
#include <QFileInfo>

namespace {

// A null gives \N, while a text that reads \N comes out as \\N because its backslash is doubled,
// so the two stay apart. An empty text gives an empty field.
QString Shown(const db::Value& value) {
    switch (value.kind()) {
    case db::Value::Kind::Null:
        return QStringLiteral("\\N");
    case db::Value::Kind::Integer:
        return QString::number(value.Integer());
    case db::Value::Kind::Real:
        // 17 significant digits are enough to read the same double back, so 0.1 shows as
        // 0.10000000000000001.
        return QString::number(value.Real(), 'g', 17);
    case db::Value::Kind::Text: {
        QString text = value.Text();
        // Backslashes go first: the later steps add backslashes of their own, and doubling after
        // them would turn a tab's \t into \\t.
        text.replace(u'\\', QStringLiteral("\\\\"));
        text.replace(u'\t', QStringLiteral("\\t"));
        text.replace(u'\n', QStringLiteral("\\n"));
        text.replace(u'\r', QStringLiteral("\\r"));
        return text;
    }
    }
    return {};
}

void ShowRow(const QList<db::Value>& row, const QStringList& extra, QTextStream& out) {
    QStringList fields;
    for (const db::Value& value : row)
        fields << Shown(value);
    // A plain dump passes no extra fields, so its line ends with the table's last field and no
    // trailing tab.
    out << (fields + extra).join(u'\t') << "\n";
}

int DumpWithOrigins(const QString& url, const QString& table, bool header, QTextStream& out) {
    db::Database::CheckServerUrl(url);
    db::ServerTable rows(std::make_shared<db::ServerConnection>(url), table);
    if (header) {
        QStringList names;
        for (const db::FieldDef& f : rows.Fields())
            names << f.name;
        out << (names +
                QStringList{db::ServerTable::StoredByColumn, db::ServerTable::StoredAtColumn})
                   .join(u'\t')
            << "\n";
    }
    rows.ReadOrigins([&](const QList<db::Value>& row, const QString& by, const QString& at) {
        ShowRow(row, {by, at}, out);
    });
    return 0;
}

} // namespace

int RunDumpCommand(const QStringList& args, QTextStream& out, QTextStream& err) {
    core::CommandLine commandLine(QStringLiteral("tabletool dump"), false);
    commandLine.parser.setApplicationDescription(QStringLiteral(
        "Shows the rows of a table file, or of a table on a PostgreSQL server (URL TABLE),\n"
        "one line a row, its fields separated by tabs.\n"
        "A field without value shows as \\N; a backslash, tab, line feed or carriage return\n"
        "in a text as \\\\, \\t, \\n or \\r."));
    const QCommandLineOption headerOption(QStringLiteral("header"),
                                          QStringLiteral("Starts with a line of field names."));
    commandLine.parser.addOption(headerOption);
    const QCommandLineOption originOption(
        QStringLiteral("origin"),
        QStringLiteral("On a server: ends each row with who stored it and when (stored_by,\n"
                       "stored_at), which the server records for every insert."));
    commandLine.parser.addOption(originOption);
    commandLine.parser.addPositionalArgument(
        QStringLiteral("FILE|URL TABLE"),
        QStringLiteral("The table file, or the server's database and a table (stdata)."));
    if (const std::optional<int> answered = commandLine.Parse(args, out, err))
        return *answered;
    const bool header = commandLine.parser.isSet(headerOption);
    const bool origin = commandLine.parser.isSet(originOption);
    const QStringList places = commandLine.parser.positionalArguments();
    // The emptiness test keeps places[0] from being read when there are no arguments; server is
    // then false, and a size of 0 fails against 1 below.
    const bool server = !places.isEmpty() && IsServerUrl(places[0]);
    if (places.size() != (server ? 2 : 1))
        return commandLine.Misuse(server ? QStringLiteral("A database URL and a table expected.")
                                         : QStringLiteral("One table file expected."),
                                  err);
    if (origin && !server)
        return commandLine.Misuse(
            QStringLiteral("--origin is for a table on a server: a table file records no origin."),
            err);
    if (origin)
        return DumpWithOrigins(places[0], places[1], header, out);
    // The destructor also runs when an exception leaves the function. Being declared before the
    // table, it is destroyed after it, so the table goes while the choice it was opened under
    // still holds.
    struct Restore {
        ~Restore() { db::Database::UseFiles(); }
    } restore;
    QString tableName;
    if (server) {
        db::Database::UseServer(places[0]);
        // "stdata" becomes "stdata.db", while "STDATA.DB" already has the ending and stays as
        // typed.
        tableName = places[1].endsWith(QLatin1String(".db"), Qt::CaseInsensitive)
                        ? places[1]
                        : places[1] + QStringLiteral(".db");
    } else {
        if (QFileInfo(places[0]).isDir())
            throw core::Exception(QStringLiteral("%1 is a folder, not a table file").arg(places[0]),
                                  QStringLiteral("EToolError"));
        // The file's own path: the engine opens exactly that file, whatever the working folder.
        tableName = QFileInfo(places[0]).absoluteFilePath();
    }

    db::TTable table(QStringLiteral("Table1"), tableName);
    table.Open();
    if (header) {
        QStringList names;
        for (const db::FieldDef& f : table.Fields())
            names << f.name;
        out << names.join(u'\t') << "\n";
    }
    const int columns = static_cast<int>(table.Fields().size());
    // One buffer serves the whole scan: each cell is overwritten for every record, after ShowRow
    // has written out the one before.
    QList<db::Value> row(columns);
    data::Scan(table, [&] {
        for (int c = 0; c < columns; ++c)
            row[c] = table.FieldValue(table.Fields()[c].name);
        ShowRow(row, {}, out);
    });
    return 0;
}
