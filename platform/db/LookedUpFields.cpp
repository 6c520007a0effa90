/*
 * Keeps one process-wide list of table and field pairs, which Declare fills and Columns searches,
 * both under the same mutex because threads share it.
 */
#include "db/LookedUpFields.h"

#include <QFileInfo>
#include <algorithm>
#include <mutex>
#include <utility>

namespace db {
namespace {

struct Declared {
    std::mutex lock;
    std::vector<std::pair<QString, QString>> fields; // (table name, field)
};

// Made on first use, so that it exists however early Declare is called.
Declared& TheDeclared() {
    static Declared declared;
    return declared;
}

QString TableNameOf(const QString& table) {
    // Drops the folder and the last suffix and ignores case: "data/StData.db" and "stdata" both
    // give "stdata".
    return QFileInfo(table).completeBaseName().toLower();
}

} // namespace

void LookedUpFields::Declare(const QString& table, const QString& field) {
    Declared& declared = TheDeclared();
    const std::scoped_lock hold(declared.lock);
    std::pair<QString, QString> named(TableNameOf(table), field);
    if (std::find(declared.fields.begin(), declared.fields.end(), named) == declared.fields.end())
        declared.fields.push_back(std::move(named));
}

std::vector<int> LookedUpFields::Columns(const QString& table, const QList<FieldDef>& fields) {
    Declared& declared = TheDeclared();
    const std::scoped_lock hold(declared.lock);
    const QString name = TableNameOf(table);
    std::vector<int> columns;
    // The result follows the order of declaration, not that of the table's fields.
    for (const auto& [declaredTable, field] : declared.fields)
        for (int c = 0; c < fields.size(); ++c)
            if (declaredTable == name && fields[c].name.compare(field, Qt::CaseInsensitive) == 0)
                columns.push_back(c);
    return columns;
}

} // namespace db
