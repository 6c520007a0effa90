#include "data/StudentLookup.h"

#include "data/ColumnTexts.h"
#include "data/Scan.h"
#include "data/Variants.h"

namespace data {

ListRead StudentLookup::LastNames(db::TTable& students) {
    return ReadList(students, u"lname");
}

ListRead StudentLookup::FirstNames(db::TTable& students, const QString& lastName) {
    students.Open();
    students.First();
    auto texts = std::make_shared<ColumnTexts>(students.ScanRows());
    ListRead read{texts, nullptr};
    try {
        while (!students.Eof()) {
            if (VarEquals(students.FieldValue(u"lname"), lastName)) {
                const db::Value firstName = students.FieldValue(u"fname");
                texts->Add(students.RecNo(), students.FieldNumber(u"fname"), firstName);
            }
            students.Next();
        }
        students.Close();
    } catch (...) {
        read.stop = std::current_exception();
    }
    return read;
}

bool StudentLookup::Matches(db::TTable& students, const QString& lastName,
                            const QString& firstName) {
    // The first name is looked at only when the last name matches.
    return VarEquals(students.FieldValue(u"lname"), lastName) &&
           VarEquals(students.FieldValue(u"fname"), firstName);
}

std::optional<std::int32_t> StudentLookup::ResolveCode(db::TTable& students,
                                                       const QString& lastName,
                                                       const QString& firstName) {
    std::optional<std::int32_t> code;
    Scan(students, [&] {
        if (Matches(students, lastName, firstName))
            code = VarToInt(students.FieldValue(u"code"));
    });
    return code;
}

StudentLookup::Student StudentLookup::Resolve(db::TTable& students, const QString& lastName,
                                              const QString& firstName) {
    Student found;
    Scan(students, [&] {
        if (!Matches(students, lastName, firstName))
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
