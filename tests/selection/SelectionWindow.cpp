/*
 * Builds the world the selection tests run in and gives them short steps for filling tables,
 * setting the selection and reading it back. The selection lives in globals shared with the
 * program, so the constructor resets them for every test. The program's forms are created over
 * newly made tables.
 */
#include "SelectionWindow.h"

#include "app/Unit1.h"
#include "report/Unit5.h"
#include "selection/Unit4.h"
#include "support/TableFixture.h"

#include <QTest>

using testsupport::TableFixture;

SelectionWindow::SelectionWindow() {
    TableFixture::CreateDefaultTables();
    SelectedCodes.fill(0);
    SelectedCount = 0;
    DuplicateFound = 0;
    // Set before any form exists, so that a box raised while the forms are created is recorded
    // too.
    application.UseDialogs(boxes);
    application.SetExeName(QStringLiteral("/opt/unit/Project1"));
    application.Initialize();
    application.CreateForm(Form1);
    application.CreateForm(Form4);
    application.CreateForm(Form5);
    Form1->Show();
    Form4->Show();
}

SelectionWindow::~SelectionWindow() = default;

void SelectionWindow::Students(const Rows& rows) {
    TableFixture::Insert(QStringLiteral("stdata.db"), QStringLiteral("stdata"), rows);
}

void SelectionWindow::Courses(const Rows& rows) {
    TableFixture::Insert(QStringLiteral("bdata.db"), QStringLiteral("bdata"), rows);
}

void SelectionWindow::Choose(const std::vector<std::int32_t>& codes) {
    SelectedCodes.fill(0);
    SelectedCount = 0;
    // The checked access throws when more codes are given than there are slots, instead of writing
    // past the array.
    for (const std::int32_t code : codes)
        SelectedCodes.at(static_cast<std::size_t>(SelectedCount++)) = code;
}

// A nonzero slot above the count fails the test, but the filled codes are still returned for the
// caller's own comparison.
std::vector<std::int32_t> SelectionWindow::Chosen() {
    const auto filled = SelectedCodes.begin() + SelectedCount;
    for (auto slot = filled; slot != SelectedCodes.end(); ++slot)
        EXPECT_EQ(*slot, 0) << "an empty slot above the filled ones";
    return {SelectedCodes.begin(), filled};
}

void SelectionWindow::Add(const QString& course) {
    Form4->ComboBox3->SetText(course);
    Press(Form4->SpeedButton1);
}

// Ordered by rowid, so the rows come back in the order they were stored, which callers compare as
// well.
Rows SelectionWindow::Stored() {
    return TableFixture::Query(QStringLiteral("vahed.db"),
                               QStringLiteral("SELECT stcode, bcode FROM vahed ORDER BY rowid"));
}

void Press(QWidget* control) {
    QTest::mouseClick(control, Qt::LeftButton);
}
