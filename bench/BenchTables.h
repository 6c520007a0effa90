#pragma once

#include <QString>
#include <QTemporaryDir>

namespace bench {

// A temporary working folder with the four default tables filled with generated rows: students
// with Persian names, courses, selections and report lines. Rows go in through plain SQL in one
// transaction, so that making a million rows takes seconds.
class BenchTables {
public:
    explicit BenchTables(int students, int courses = 0, int selections = 0, int reportRows = 0);
    ~BenchTables();
    BenchTables(const BenchTables&) = delete;
    BenchTables& operator=(const BenchTables&) = delete;

    QString Path() const { return dir_.path(); }
    // The generated last and first name of student i (0-based), as stored.
    static QString LastName(int i);
    static QString FirstName(int i);
    static QString CourseName(int i);

private:
    QTemporaryDir dir_;
    QString previous_;
};

} // namespace bench
