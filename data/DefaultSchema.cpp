#include "data/DefaultSchema.h"

#include "data/Tables.h"
#include "db/EngineError.h"
#include "db/server/ServerConnection.h"
#include "db/server/ServerSchema.h"

#include <QDir>
#include <QFileInfo>

namespace data {
namespace {

db::FieldDef Whole(const QString& name) {
    return {name, db::FieldDef::Type::Integer, 0, {}};
}
db::FieldDef Text(const QString& name, int size) {
    return {name, db::FieldDef::Type::Text, size, {}};
}

} // namespace

db::TableSchema DefaultSchema::Student() {
    return {QStringLiteral("stdata"),
            {Whole(QStringLiteral("code")), Text(QStringLiteral("fname"), 30),
             Text(QStringLiteral("lname"), 40), Whole(QStringLiteral("entered")),
             Whole(QStringLiteral("nidnumber"))},
            0};
}

db::TableSchema DefaultSchema::Course() {
    return {QStringLiteral("bdata"),
            {Whole(QStringLiteral("code")), Text(QStringLiteral("name"), 60),
             Whole(QStringLiteral("vahed"))},
            0};
}

db::TableSchema DefaultSchema::Selection() {
    return {QStringLiteral("vahed"),
            {Whole(QStringLiteral("stcode")), Whole(QStringLiteral("bcode"))},
            0};
}

db::TableSchema DefaultSchema::Report() {
    return {QStringLiteral("show"),
            {Whole(QStringLiteral("code")), Text(QStringLiteral("fname"), 30),
             Text(QStringLiteral("lname"), 40), Whole(QStringLiteral("nid")),
             Whole(QStringLiteral("enter")), Text(QStringLiteral("bname"), 60),
             Whole(QStringLiteral("bvahed"))},
            0};
}

QList<std::pair<QString, db::TableSchema>> DefaultSchema::All() {
    return {{Tables::Student, Student()},
            {Tables::Course, Course()},
            {Tables::Selection, Selection()},
            {Tables::Report, Report()}};
}

void DefaultSchema::CreateAll(const QString& folder) {
    const QDir dir(folder);
    const auto all = All();
    // Check all four first, so that a refusal leaves no partly made set behind.
    for (const auto& [file, schema] : all)
        if (QFileInfo::exists(dir.filePath(file)))
            throw db::EngineError::Make(
                {QStringLiteral("The table file exists already; it is not overwritten."),
                 QStringLiteral("File: %1").arg(dir.absoluteFilePath(file))});
    for (const auto& [file, schema] : all)
        schema.CreateFile(dir.absoluteFilePath(file));
}

bool DefaultSchema::CreateAllOnServer(db::ServerConnection& connection) {
    QList<db::TableSchema> schemas;
    for (const auto& [file, schema] : All())
        schemas << schema;
    connection.Begin({});
    try {
        db::ServerSchema::CreateIn(connection, schemas);
        const bool granted = GrantDeskGroups(connection);
        connection.Commit({});
        return granted;
    } catch (...) {
        connection.Rollback();
        throw;
    }
}

bool DefaultSchema::GrantDeskGroups(db::ServerConnection& connection) {
    if (!db::ServerSchema::EnsureGroup(connection, RegisteringGroup) ||
        !db::ServerSchema::EnsureGroup(connection, LookingGroup))
        return false;
    const QString report = Report().tableName;
    for (const auto& [file, schema] : All()) {
        if (!db::ServerSchema::Exists(connection, schema.tableName))
            continue;
        // Registering and selecting only add rows; the report table is emptied and filled again
        // by every report, from any desk.
        const QStringList rights =
            schema.tableName == report
                ? QStringList{QStringLiteral("SELECT"), QStringLiteral("INSERT"),
                              QStringLiteral("DELETE")}
                : QStringList{QStringLiteral("SELECT"), QStringLiteral("INSERT")};
        db::ServerSchema::Grant(connection, RegisteringGroup, schema.tableName, rights);
        db::ServerSchema::Grant(connection, LookingGroup, schema.tableName,
                                schema.tableName == report ? rights
                                                           : QStringList{QStringLiteral("SELECT")});
    }
    return true;
}

} // namespace data
