#pragma once

#include "data/ListRead.h"
#include "db/TTable.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace data {

// Naming one student by last name and first name, as the unit selection and the report windows
// both do it: each step is a walk of the student table from its first row to its end, comparing
// the typed texts with every row's as names (NameEquals: the two forms of yeh and kaf are one
// letter, otherwise character for character; the first-name list and the
// resolution act only on rows of the last name, found by TTable::WalkWhere).
class StudentLookup {
public:
    // The values the report window takes from the student found; empty until a row matches.
    struct Student {
        bool known = false; // a row matched
        std::int32_t code = 0;
        QString fname;
        QString lname;
        std::int32_t nidnumber = 0;
        std::int32_t entered = 0;
    };

    // Says, before the tables open, that the last names are looked up as the operator types: a
    // large student table's first read makes their index (db::LookedUpFields).
    static void DeclareLookups();

    // The last-name list: every student's "lname", in table order.
    static ListRead LastNames(db::TTable& students);
    // The first-name list: the "fname" of every row whose "lname" equals the last-name text, in
    // table order. A row without a last name is passed over; a matching row without a first name
    // stops the list.
    static ListRead FirstNames(db::TTable& students, const QString& lastName);
    // The "code" of the last row whose names equal the two texts; none when no row does (a student
    // may well be registered under code 0).
    static std::optional<std::int32_t> ResolveCode(db::TTable& students, const QString& lastName,
                                                   const QString& firstName);
    // All five values of the last matching row, taken in the order code, fname, lname, nidnumber,
    // entered; the empty values, not known, when none matches.
    static Student Resolve(db::TTable& students, const QString& lastName, const QString& firstName);

private:
    static bool FirstNameMatches(db::TTable& students, const QString& firstName);
};

} // namespace data
