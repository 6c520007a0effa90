#include "report/ReportRows.h"

#include "data/Scan.h"
#include "data/StudentLookup.h"
#include "data/Variants.h"
#include "vcl/TComboBox.h"

ReportRows::ReportRows(db::TTable& students, db::TTable& courses, db::TTable& selection,
                       db::TTable& report)
    : students_(students), courses_(courses), selection_(selection), report_(report) {}

QList<std::int32_t> ReportRows::StudentCourseCodes(std::int32_t studentCode) {
    QList<std::int32_t> codes;
    data::Scan(selection_, [&] {
        if (data::VarEquals(selection_.FieldValue(u"stcode"), studentCode, {u"stcode", selection_}))
            codes << data::VarToInt(selection_.FieldValue(u"bcode"), {u"bcode", selection_});
    });
    return codes;
}

bool ReportRows::Prepare(const vcl::TComboBox& lastNames, const vcl::TComboBox& firstNames) {
    const data::StudentLookup::Student student =
        data::StudentLookup::Resolve(students_, lastNames.Text(), firstNames.Text());
    if (!student.known)
        return false;
    // The report shows one student: the rows of earlier reports go first.
    report_.EmptyTable();
    int appended = 0;
    for (const std::int32_t code : StudentCourseCodes(student.code)) {
        data::Scan(courses_, [&] {
            if (!data::VarEquals(courses_.FieldValue(u"code"), code, {u"code", courses_}))
                return;
            // The course's values pass on as stored; the report table's fields convert them.
            AppendRow(student, courses_.FieldValue(u"name"), courses_.FieldValue(u"vahed"));
            ++appended;
        });
    }
    // A student who has no course still gets a sheet: one row without course, which the report
    // shows as the student and a line saying that no course is chosen.
    if (appended == 0)
        AppendRow(student, db::Value(), db::Value());
    return true;
}

void ReportRows::AppendRow(const data::StudentLookup::Student& student, const db::Value& name,
                           const db::Value& units) {
    report_.Open();
    report_.Append();
    report_.SetFieldValue(u"code", student.code);
    report_.SetFieldValue(u"fname", student.fname);
    report_.SetFieldValue(u"lname", student.lname);
    report_.SetFieldValue(u"nid", student.nidnumber);
    report_.SetFieldValue(u"enter", student.entered);
    report_.SetFieldValue(u"bname", name);
    report_.SetFieldValue(u"bvahed", units);
    report_.Post();
    report_.Close();
}
