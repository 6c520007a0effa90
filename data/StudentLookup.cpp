#include "data/StudentLookup.h"

#include "data/ListFill.h"
#include "data/Scan.h"
#include "data/Variants.h"
#include "vcl/TComboBox.h"

namespace data {
void StudentLookup::LoadList(db::TTable& table, QStringView field, vcl::TComboBox& box) {
    table.Open();
    table.First();
    box.Clear();
    ListFill list(box);
    while (!table.Eof()) {
        list.Add(VarToStr(table.FieldValue(field)));
        table.Next();
    }
    table.Close();
}

void StudentLookup::LoadLastNames(db::TTable& students, vcl::TComboBox& lastNames) {
    LoadList(students, u"lname", lastNames);
}

void StudentLookup::LoadFirstNames(db::TTable& students, const vcl::TComboBox& lastNames,
                                   vcl::TComboBox& firstNames) {
    students.Open();
    students.First();
    firstNames.Clear();
    ListFill list(firstNames);
    while (!students.Eof()) {
        if (VarEquals(students.FieldValue(u"lname"), lastNames.Text()))
            list.Add(VarToStr(students.FieldValue(u"fname")));
        students.Next();
    }
    students.Close();
}

bool StudentLookup::Matches(db::TTable& students, const vcl::TComboBox& lastNames,
                            const vcl::TComboBox& firstNames) {
    // The first name is looked at only when the last name matches.
    return VarEquals(students.FieldValue(u"lname"), lastNames.Text()) &&
           VarEquals(students.FieldValue(u"fname"), firstNames.Text());
}

std::optional<std::int32_t> StudentLookup::ResolveCode(db::TTable& students,
                                                       const vcl::TComboBox& lastNames,
                                                       const vcl::TComboBox& firstNames) {
    std::optional<std::int32_t> code;
    Scan(students, [&] {
        if (Matches(students, lastNames, firstNames))
            code = VarToInt(students.FieldValue(u"code"));
    });
    return code;
}

StudentLookup::Student StudentLookup::Resolve(db::TTable& students, const vcl::TComboBox& lastNames,
                                              const vcl::TComboBox& firstNames) {
    Student found;
    Scan(students, [&] {
        if (!Matches(students, lastNames, firstNames))
            return;
        found.code = VarToInt(students.FieldValue(u"code"));
        found.fname = VarToStr(students.FieldValue(u"fname"));
        found.lname = VarToStr(students.FieldValue(u"lname"));
        found.nidnumber = VarToInt(students.FieldValue(u"nidnumber"));
        found.entered = VarToInt(students.FieldValue(u"entered"));
    });
    return found;
}

} // namespace data
