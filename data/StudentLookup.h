#pragma once

#include "db/TTable.h"

#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>

namespace vcl {
class TComboBox;
}

namespace data {

// Naming one student by last name and first name, as the unit selection and the report windows
// both do it: each step a full scan of the student table, the texts read afresh for every row.
class StudentLookup {
public:
    // The values the report window takes from the student found; empty until a row matches.
    struct Student {
        std::int32_t code = 0;
        QString fname;
        QString lname;
        std::int32_t nidnumber = 0;
        std::int32_t entered = 0;
    };

    // Empties a box and fills its list with one field of every row, read as text, in table order.
    // The box is emptied only once the table is open at its first row.
    static void LoadList(db::TTable& table, QStringView field, vcl::TComboBox& box);
    // The last-name list: every student's "lname".
    static void LoadLastNames(db::TTable& students, vcl::TComboBox& lastNames);
    // The first-name list: the "fname" of every row whose "lname" equals the last-name text.
    static void LoadFirstNames(db::TTable& students, const vcl::TComboBox& lastNames,
                               vcl::TComboBox& firstNames);
    // The "code" of the last row whose names equal the two texts; none when no row does (a student
    // may well be registered under code 0).
    static std::optional<std::int32_t> ResolveCode(db::TTable& students,
                                                   const vcl::TComboBox& lastNames,
                                                   const vcl::TComboBox& firstNames);
    // All five values of the last matching row, taken in the order code, fname, lname, nidnumber,
    // entered; the empty values when none matches.
    static Student Resolve(db::TTable& students, const vcl::TComboBox& lastNames,
                           const vcl::TComboBox& firstNames);

private:
    static bool Matches(db::TTable& students, const vcl::TComboBox& lastNames,
                        const vcl::TComboBox& firstNames);
};

} // namespace data
