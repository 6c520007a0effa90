#include "DumpCommand.h"

#include "core/CommandLine.h"
#include "data/Scan.h"
#include "db/TTable.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString Shown(const db::Value& value) {
    switch (value.kind()) {
    case db::Value::Kind::Null:
        return QStringLiteral("\\N");
    case db::Value::Kind::Integer:
        return QString::number(value.Integer());
    case db::Value::Kind::Real:
        return QString::number(value.Real(), 'g', 17);
    case db::Value::Kind::Text: {
        QString text = value.Text();
        text.replace(u'\\', QStringLiteral("\\\\"));
        text.replace(u'\t', QStringLiteral("\\t"));
        text.replace(u'\n', QStringLiteral("\\n"));
        text.replace(u'\r', QStringLiteral("\\r"));
        return text;
    }
    }
    return {};
}

} // namespace

int RunDumpCommand(const QStringList& args, QTextStream& out, QTextStream& err) {
    core::CommandLine commandLine(QStringLiteral("tabletool dump"), false);
    commandLine.parser.setApplicationDescription(QStringLiteral(
        "Shows the rows of a table file, one line a row, its fields separated by tabs.\n"
        "A field without value shows as \\N; a backslash, tab, line feed or carriage return\n"
        "in a text as \\\\, \\t, \\n or \\r."));
    const QCommandLineOption headerOption(QStringLiteral("header"),
                                          QStringLiteral("Starts with a line of field names."));
    commandLine.parser.addOption(headerOption);
    commandLine.parser.addPositionalArgument(QStringLiteral("FILE"),
                                             QStringLiteral("The table file."));
    if (const std::optional<int> answered = commandLine.Parse(args, out, err))
        return *answered;
    const bool header = commandLine.parser.isSet(headerOption);
    const QStringList files = commandLine.parser.positionalArguments();
    if (files.size() != 1)
        return commandLine.Misuse(QStringLiteral("One table file expected."), err);
    // The engine finds table files by bare name in the working folder, as the program does.
    const QFileInfo file(files[0]);
    const QString previous = QDir::currentPath();
    QDir::setCurrent(file.absolutePath());
    struct Restore {
        QString folder;
        ~Restore() { QDir::setCurrent(folder); }
    } restore{previous};

    db::TTable table(QStringLiteral("Table1"), file.fileName());
    table.Open();
    if (header) {
        QStringList names;
        for (const db::FieldDef& f : table.Fields())
            names << f.name;
        out << names.join(u'\t') << "\n";
    }
    const int columns = static_cast<int>(table.Fields().size());
    data::Scan(table, [&] {
        QStringList fields;
        for (int c = 0; c < columns; ++c)
            fields << Shown(table.FieldValue(table.Fields()[c].name));
        out << fields.join(u'\t') << "\n";
    });
    return 0;
}
