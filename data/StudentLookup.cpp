/*
 * Finds students in the student table by last name and then first name. The list methods return
 * texts to choose from, and the resolving ones walk the rows of one last name and test each first
 * name through FirstNameMatches. Each walk here opens the table, goes to the first row and closes
 * the table at the end, so an error on the way leaves it open.
 */
#include "data/StudentLookup.h"

#include "data/Tables.h"
#include "data/Variants.h"
#include "db/ColumnTexts.h"
#include "db/LookedUpFields.h"

namespace data {

void StudentLookup::DeclareLookups() {
    db::LookedUpFields::Declare(Tables::Student, QStringLiteral("lname"));
}

ListRead StudentLookup::LastNames(db::TTable& students) {
    return ReadList(students, u"lname");
}

ListRead StudentLookup::FirstNames(db::TTable& students, const QString& lastName) {
    students.Open();
    students.First();
    // Shared with the result before any row is read, so the texts gathered before an error still
    // reach the caller.
    auto texts = std::make_shared<db::ColumnTexts>(students);
    ListRead read{texts, nullptr};
    try {
        students.WalkWhere(
            u"lname", lastName,
            [&] {
                const db::Value firstName = students.FieldValue(u"fname");
                texts->Add(students.RecNo(), students.FieldNumber(u"fname"), firstName, VarToStr);
            },
            db::TextMatch::Name);
        students.Close();
    } catch (...) {
        // An error of the walk or of closing travels in the result, while one from Open or First
        // above is thrown to the caller.
        read.stop = std::current_exception();
    }
    return read;
}

bool StudentLookup::FirstNameMatches(db::TTable& students, const QString& firstName) {
    // Asked only of a row whose last name matches, as the walk asks it.
    return NameEquals(students.FieldValue(u"fname"), firstName);
}

std::optional<std::int32_t> StudentLookup::ResolveCode(db::TTable& students,
                                                       const QString& lastName,
                                                       const QString& firstName) {
    std::optional<std::int32_t> code;
    students.Open();
    students.First();
    students.WalkWhere(
        u"lname", lastName,
        [&] {
            // Later matches overwrite earlier ones: codes 5 and then 9 give 9. An unreadable code
            // in any matching row raises, even if a later row would do.
            if (FirstNameMatches(students, firstName))
                code = VarToInt(students.FieldValue(u"code"), {u"code", students});
        },
        db::TextMatch::Name);
    students.Close();
    return code;
}

StudentLookup::Student StudentLookup::Resolve(db::TTable& students, const QString& lastName,
                                              const QString& firstName) {
    Student found;
    students.Open();
    students.First();
    students.WalkWhere(
        u"lname", lastName,
        [&] {
            // A row that fails here leaves the values of an earlier match untouched.
            if (!FirstNameMatches(students, firstName))
                return;
            found.known = true;
            found.code = VarToInt(students.FieldValue(u"code"), {u"code", students});
            found.fname = VarToStr(students.FieldValue(u"fname"));
            found.lname = VarToStr(students.FieldValue(u"lname"));
            found.nidnumber = VarToInt(students.FieldValue(u"nidnumber"), {u"nidnumber", students});
            found.entered = VarToInt(students.FieldValue(u"entered"), {u"entered", students});
        },
        db::TextMatch::Name);
    students.Close();
    return found;
}

} // namespace data
