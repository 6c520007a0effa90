/*
 * Describes the program's four tables in code: their columns, their file names and the rules
 * between their rows. Each table has one function that builds its schema afresh, and the others
 * draw on these: All pairs the schemas with file names, Schemas drops the names again, and Rules
 * takes the table names from them. A column changed here also has to be changed where windows name
 * it by text, as the registration handlers do.
 */
#include "data/DefaultSchema.h"

#include "data/Messages.h"
#include "data/Tables.h"

namespace data {
namespace {

// The size is 0 because a whole number has no text length to limit.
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
    // A report row joins a student with one course, so the course's columns carry a "b" to keep
    // them apart from the student's. The text sizes of 30, 40 and 60 equal those of the source
    // columns, so a copied name fits. Two student columns are named differently here: "nid" for
    // "nidnumber" and "enter" for "entered".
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

QList<db::TableSchema> DefaultSchema::Schemas() {
    QList<db::TableSchema> schemas;
    // Built from All, so a table added there appears here too, in the same order.
    for (const auto& [file, schema] : All())
        schemas << schema;
    return schemas;
}

QList<db::TableRule> DefaultSchema::Rules() {
    using Kind = db::TableRule::Kind;
    const QString students = Student().tableName;
    const QString courses = Course().tableName;
    const QString selection = Selection().tableName;
    const QString code = QStringLiteral("code");
    // The 0 in the first reference is the code let through without a stored student; the second
    // has no such exception. A selection row with stcode 0 and bcode 105 therefore passes when
    // course 105 is stored, while bcode 0 would need a course with code 0.
    return {{Kind::Unique, students, code, {}, {}, std::nullopt, Messages::StudentCodeTaken},
            {Kind::Unique, courses, code, {}, {}, std::nullopt, Messages::CourseCodeTaken},
            {Kind::Reference, selection, QStringLiteral("stcode"), students, code, 0, {}},
            {Kind::Reference, selection, QStringLiteral("bcode"), courses, code, std::nullopt, {}}};
}

} // namespace data
