#include "DumpCommand.h"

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
    bool header = false;
    QStringList files;
    for (const QString& a : args) {
        if (a == u"--header")
            header = true;
        else
            files << a;
    }
    if (files.size() != 1) {
        err << "usage: tabletool dump [--header] FILE\n";
        return 2;
    }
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
