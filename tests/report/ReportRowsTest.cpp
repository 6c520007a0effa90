/*
 * Checks how ReportRows fills the report table from the student, course and selection tables. Each
 * check writes rows straight into the table files, puts a last and a first name into two combo
 * boxes, runs Prepare through the four table components, and reads show.db back in row order. The
 * components and boxes belong to the fixture and last for a whole test, so state left by one
 * preparation meets the next, while a new ReportRows is built for each call. Files must be filled
 * before Prepare is called, as it reads what they hold at that moment.
 */
#include "report/ReportRows.h"

#include "support/TableFixture.h"
#include "support/TempFolder.h"
#include "vcl/TComboBox.h"
#include "vcl/TForm.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

using db::Value;
using testsupport::TableFixture;
using Rows = QList<QList<Value>>;

// Selection rows (stcode, bcode) of one student for the course codes from 1 to count, and the
// courses themselves (code, name, vahed).
Rows SelectionOf(int student, int count) {
    Rows rows;
    for (int code = 1; code <= count; ++code)
        rows << QList<Value>{student, code};
    return rows;
}
// Units follow from code % 4 + 1, so they run 2, 3, 4, 1 and repeat: course 3 has 4 units, course
// 4 has 1, course 25 has 2. Neighbouring courses differ in units as well as in name, so a row
// paired with the wrong course shows.
Rows CoursesUpTo(int count) {
    Rows rows;
    for (int code = 1; code <= count; ++code)
        rows << QList<Value>{code, QStringLiteral("Course %1").arg(code), code % 4 + 1};
    return rows;
}

// The four tables of the report window in a fresh folder, and the two name boxes.
class ReportRowsTest : public testing::Test {
protected:
    void SetUp() override {
        TableFixture::CreateDefaultTables();
        form_ = std::make_unique<vcl::TForm>(vcl::TFormProps(QStringLiteral("Form5")));
        last_ = new vcl::TComboBox(form_.get(), vcl::TControlProps(QStringLiteral("ComboBox1")));
        first_ = new vcl::TComboBox(form_.get(), vcl::TControlProps(QStringLiteral("ComboBox2")));
    }

    // Relies on each file being named after its table. It only inserts, so a caller that wants
    // exactly these rows must empty the table first.
    static void Fill(const char* table, const Rows& rows) {
        const QString name = QString::fromLatin1(table);
        TableFixture::Insert(name + QStringLiteral(".db"), name, rows);
    }
    // Ordering by rowid gives the rows in the order they were stored, so comparing the result
    // checks sequence as well as content.
    static Rows Report() {
        return TableFixture::Query(QStringLiteral("show.db"),
                                   QStringLiteral("SELECT * FROM show ORDER BY rowid"));
    }

    // Takes the last name first, as the boxes do: ComboBox1 holds the last name and ComboBox2 the
    // first. The result tells whether a student with both names was found.
    bool Prepare(const QString& last, const QString& first) {
        last_->SetText(last);
        first_->SetText(first);
        return ReportRows(students_, courses_, selection_, report_).Prepare(*last_, *first_);
    }

    // Declared first, so the folder is made before the form and table components and removed after
    // them.
    testsupport::TempFolder folder_;
    std::unique_ptr<vcl::TForm> form_;
    vcl::TComboBox* last_ = nullptr;
    vcl::TComboBox* first_ = nullptr;
    db::TTable students_{QStringLiteral("Table1"), QStringLiteral("stdata.db")};
    db::TTable courses_{QStringLiteral("Table2"), QStringLiteral("bdata.db")};
    db::TTable selection_{QStringLiteral("Table3"), QStringLiteral("vahed.db")};
    db::TTable report_{QStringLiteral("Table4"), QStringLiteral("show.db")};
};

TEST_F(ReportRowsTest, OneRowPerCourseOfTheStudentInSelectionThenCourseTableOrder) {
    // Students: code, fname, lname, entered, nidnumber.
    const Rows sara = {{12, u"Sara", u"Nouri", 1399, 555}};
    // The codes are out of order and code 5 appears twice with 6 between, so a search that stops
    // at its first match, or sorts by code, gives a different report.
    const Rows courses = {
        {3, u"Three", 2}, {7, u"Seven", 3}, {5, u"Five A", 1}, {6, u"Six", 2}, {5, u"Five B", 4}};
    // Report rows: code, fname, lname, nid, enter, bname, bvahed.
    const auto row = [](const Value& bname, const Value& bvahed) {
        // The report puts the nid before the entry year, the reverse of the student table: 1399,
        // 555 there becomes 555, 1399 here.
        return QList<Value>{12, u"Sara", u"Nouri", 555, 1399, bname, bvahed};
    };
    const Rows earlier = {{1, u"Old", u"Report", 1, 1, u"Old course", 9}}; // an earlier report
    Rows many;
    for (const QList<Value>& course : CoursesUpTo(25))
        many << row(course[1], course[2]);
    const struct {
        const char* name;
        Rows students, courses, selection;
        const char16_t *last, *first;
        Rows expected;
    } cases[] = {
        {"codes 7, 3, 7 give three rows in that order",
         sara,
         courses,
         {{12, 7}, {99, 3}, {12, 3}, {12, 7}},
         u"Nouri",
         u"Sara",
         {row(u"Seven", 3), row(u"Three", 2), row(u"Seven", 3)}},
        {"a code that two courses carry gives a row for each, a code no course carries none",
         sara,
         courses,
         {{12, 42}, {12, 5}},
         u"Nouri",
         u"Sara",
         {row(u"Five A", 1), row(u"Five B", 4)}},
        {"no selection rows: the student alone, without course",
         sara,
         courses,
         {{99, 3}},
         u"Nouri",
         u"Sara",
         {row(Value(), Value())}},
        {"only codes that no course carries: the student alone",
         sara,
         courses,
         {{12, 42}},
         u"Nouri",
         u"Sara",
         {row(Value(), Value())}},
        {"names that no student bears: no student, and the earlier report stays",
         sara,
         courses,
         {{12, 3}},
         u"Nouri",
         u"Sarah",
         earlier},
        {"of two students with the same names, the later one's values and codes",
         {{12, u"Sara", u"Nouri", 1399, 555}, {13, u"Sara", u"Nouri", 1400, 666}},
         courses,
         {{12, 3}, {13, 7}},
         u"Nouri",
         u"Sara",
         {{13, u"Sara", u"Nouri", 666, 1400, u"Seven", 3}}},
        {"more than 20 selection rows are all reported", sara, CoursesUpTo(25), SelectionOf(12, 25),
         u"Nouri", u"Sara", many},
        {"names that no student bears: not the rows of student code 0 either",
         sara,
         courses,
         {{0, 3}, {12, 7}},
         u"Nouri ",
         u"Sara",
         earlier},
        {"the course's name and units pass on as stored, no value included",
         sara,
         {{3, Value(), Value()}, {7, u"Seven", 3}},
         {{12, 3}, {12, 7}},
         u"Nouri",
         u"Sara",
         {row(Value(), Value()), row(u"Seven", 3)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one folder, so every table is emptied before its rows are put in.
        for (const char* table : {"stdata", "bdata", "vahed", "show"})
            TableFixture::Exec(QString::fromLatin1(table) + QStringLiteral(".db"),
                               QStringLiteral("DELETE FROM %1").arg(QLatin1StringView(table)));
        Fill("stdata", c.students);
        Fill("bdata", c.courses);
        Fill("vahed", c.selection);
        Fill("show", earlier);

        const bool known = Prepare(QString::fromUtf16(c.last), QString::fromUtf16(c.first));

        // A case expects the earlier report exactly when its names match no student, so that
        // comparison also gives the expected result.
        EXPECT_EQ(known, c.expected != earlier);
        EXPECT_EQ(Report(), c.expected);
        // All four components must end closed, also when no student was found.
        for (const db::TTable* table : {&students_, &courses_, &selection_, &report_})
            EXPECT_FALSE(table->Active()) << table->Name().toStdString();
    }
}

TEST_F(ReportRowsTest, EachPreparationLeavesOnlyItsStudentsRows) {
    Fill("stdata", {{12, u"Sara", u"Nouri", 1399, 555}, {14, u"Omid", u"Rahimi", 1400, 777}});
    Fill("bdata", {{3, u"Three", 2}, {7, u"Seven", 3}});
    Fill("vahed", {{12, 3}, {14, 7}, {12, 7}});
    const Rows sara = {{12, u"Sara", u"Nouri", 555, 1399, u"Three", 2},
                       {12, u"Sara", u"Nouri", 555, 1399, u"Seven", 3}};
    // One row against Sara's two, so any row left from her report would show.
    const Rows omid = {{14, u"Omid", u"Rahimi", 777, 1400, u"Seven", 3}};

    Prepare(QStringLiteral("Nouri"), QStringLiteral("Sara"));
    EXPECT_EQ(Report(), sara);
    Prepare(QStringLiteral("Rahimi"), QStringLiteral("Omid"));
    EXPECT_EQ(Report(), omid);
    // The same student again: once, not twice.
    report_.Open(); // as the window leaves it after it was made
    Prepare(QStringLiteral("Rahimi"), QStringLiteral("Omid"));
    EXPECT_EQ(Report(), omid);
}

} // namespace
