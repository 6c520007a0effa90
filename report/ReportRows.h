#pragma once

#include "data/StudentLookup.h"
#include "db/TTable.h"

#include <QList>
#include <cstdint>

namespace vcl {
class TComboBox;
}

// The rows of one student's report, made in the report table from the student table, the
// selection table and the course table of the report window.
class ReportRows {
public:
    ReportRows(db::TTable& students, db::TTable& courses, db::TTable& selection,
               db::TTable& report);

    // Empties the report table, then appends one row for each course of the student that the two
    // name boxes name: in the order of the student's selection rows, and within one selection row
    // in course-table order; a student with no course gets one row without course name and
    // units. False, with the report table untouched, when no row names the student.
    // An error of the table layer ends the preparation where it stands.
    bool Prepare(const vcl::TComboBox& lastNames, const vcl::TComboBox& firstNames);

    // The "bcode" of every selection row whose "stcode" is the student's code, in table order,
    // however many there are.
    QList<std::int32_t> StudentCourseCodes(std::int32_t studentCode);

private:
    void AppendRow(const data::StudentLookup::Student& student, const db::Value& name,
                   const db::Value& units);

    db::TTable& students_;
    db::TTable& courses_;
    db::TTable& selection_;
    db::TTable& report_;
};
