#pragma once

#include <QString>
#include <QTemporaryDir>

namespace bench {

// A temporary working folder with the four default tables filled with generated rows: students
// with Persian names (student i bears the names of student i + 40000), courses, selections (twelve
// rows for each student in turn, from the last student down) and report lines (twelve for each
// student). Student i has code i + 1, course i code i + 1. Rows go in through plain SQL in one
// transaction, so that making a million rows takes seconds. The folder becomes the working folder.
class BenchTables {
public:
    explicit BenchTables(int students, int courses = 0, int selections = 0, int reportRows = 0);
    ~BenchTables();
    BenchTables(const BenchTables&) = delete;
    BenchTables& operator=(const BenchTables&) = delete;

    // A folder with `rows` rows in each of the four tables, made once per run and kept; it
    // becomes the working folder.
    static BenchTables& Shared(int rows);

    QString Path() const { return dir_.path(); }
    // Makes the folder the working folder again.
    void Enter() const;
    // The generated last and first name of student i (0-based), as stored.
    static QString LastName(int i);
    static QString FirstName(int i);
    static QString CourseName(int i);

private:
    QTemporaryDir dir_;
    QString previous_;
};

} // namespace bench
