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
        if (data::VarEquals(selection_.FieldValue(u"stcode"), studentCode))
            codes << data::VarToInt(selection_.FieldValue(u"bcode"));
    });
    return codes;
}

void ReportRows::Prepare(const vcl::TComboBox& lastNames, const vcl::TComboBox& firstNames) {
    // The report shows one student: the rows of earlier reports go first.
    report_.EmptyTable();
    const data::StudentLookup::Student student =
        data::StudentLookup::Resolve(students_, lastNames.Text(), firstNames.Text());
    for (const std::int32_t code : StudentCourseCodes(student.code)) {
        data::Scan(courses_, [&] {
            if (!data::VarEquals(courses_.FieldValue(u"code"), code))
                return;
            report_.Open();
            report_.Append();
            report_.SetFieldValue(u"code", student.code);
            report_.SetFieldValue(u"fname", student.fname);
            report_.SetFieldValue(u"lname", student.lname);
            report_.SetFieldValue(u"nid", student.nidnumber);
            report_.SetFieldValue(u"enter", student.entered);
            // The course's values pass on as stored; the report table's fields convert them.
            report_.SetFieldValue(u"bname", courses_.FieldValue(u"name"));
            report_.SetFieldValue(u"bvahed", courses_.FieldValue(u"vahed"));
            report_.Post();
            report_.Close();
        });
    }
}
