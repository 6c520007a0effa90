/*
 * Runs the whole program in-process, clicks the main window's buttons and compares the lists,
 * texts, focus and table states that result. Rows go into the database files before Start, because
 * the program opens its tables while it makes its windows. The scenario passed to Start is where
 * Form1 to Form5 can be used; the recorded boxes are read after Start returns, so a box shown
 * during the exit counts too. The tests cover empty tables, repeated loading, very long and
 * damaged tables, and rows without a name.
 */
#include "ProgramRun.h"
#include "app/Unit1.h"
#include "catalogue/Unit2.h"
#include "catalogue/Unit3.h"
#include "db/Value.h"
#include "report/Unit5.h"
#include "selection/Unit4.h"
#include "support/TableFixture.h"
#include "vcl/TApplication.h"

#include <QAbstractItemView>
#include <QFile>
#include <QTest>

namespace {

using MainWindow = ProgramRun;
using testsupport::TableFixture;
using Rows = QList<QList<db::Value>>;

// The file name is relative, so the rows land in whichever working folder is current at the call.
// Call it after the folder and its tables exist and before Start.
void Students(const Rows& rows) {
    TableFixture::Insert("stdata.db", "stdata", rows);
}
void Courses(const Rows& rows) {
    TableFixture::Insert("bdata.db", "bdata", rows);
}
// A simulated click goes through the button's own click handling, so the handler runs as it would
// for the operator, and has run by the time this returns.
void Press(vcl::TButton* button) {
    QTest::mouseClick(button, Qt::LeftButton);
}

TEST_F(MainWindow, TheRegistrationCommandsShowTheirWindowsBesideTheMainWindow) {
    EXPECT_EQ(Start([] {
                  Press(Form1->Button1);
                  EXPECT_TRUE(Form2->isVisible());
                  Press(Form1->Button2);
                  EXPECT_TRUE(Form3->isVisible());
                  EXPECT_TRUE(Form2->isVisible());
                  EXPECT_TRUE(Form1->isVisible());
                  // Each window remembers its own focused control, so both can be checked here
                  // although only one window can be active at a time.
                  EXPECT_EQ(Form2->focusWidget(), Form2->Button1);
                  EXPECT_EQ(Form3->focusWidget(), Form3->Edit1);
                  // Showing a window that is open already only brings it to the front.
                  Press(Form1->Button1);
                  EXPECT_TRUE(Form2->isVisible());
              }),
              0);
}

TEST_F(MainWindow, UnitSelectionOnEmptyTablesShowsEmptyListsAndAUnitTotalOfZero) {
    EXPECT_EQ(Start([] {
                  Press(Form1->Button3);
                  EXPECT_TRUE(Form4->isVisible());
                  EXPECT_TRUE(Form1->isVisible());
                  // With no rows the loading still has to run to its end: the lists stay empty,
                  // the total is written as "0" rather than left blank, and both tables are
                  // closed.
                  EXPECT_EQ(Form4->ComboBox1->ItemCount(), 0);
                  EXPECT_EQ(Form4->ComboBox1->Text(), QString());
                  EXPECT_EQ(Form4->ComboBox3->ItemCount(), 0);
                  EXPECT_EQ(Form4->Edit1->Text(), QStringLiteral("0"));
                  EXPECT_FALSE(Form4->Table1->Active()) << "each loading closes its table";
                  EXPECT_FALSE(Form4->Table2->Active());
                  EXPECT_EQ(Form4->focusWidget(), Form4->Button1);
              }),
              0);
    // Checked after the run, so it covers the command and the exit alike.
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(MainWindow, UnitSelectionLoadsNamesInTableOrderAndLoadingAgainDoesNotDoubleThem) {
    // Two of the three students share a last name. The list has one entry per row, not per
    // distinct name, so the expected result has three entries in row order, with the repeated name
    // first and third.
    Students({{8101, u"علي", u"رضايي", 1381, 1},
              {8102, u"مريم", u"احمدي", 1382, 2},
              {8103, u"حسن", u"رضايي", 1380, 3}});
    Courses({{11, u"رياضي 1", 3}, {12, u"فيزيک 1", 3}});
    EXPECT_EQ(Start([] {
                  Press(Form1->Button3);
                  const QStringList lastNames{"رضايي", "احمدي", "رضايي"};
                  EXPECT_EQ(Form4->ComboBox1->Items(), lastNames);
                  EXPECT_EQ(Form4->ComboBox3->Items(), QStringList({"رياضي 1", "فيزيک 1"}));

                  // What the operator left in the window, and what only the loading resets.
                  Form4->ComboBox1->SetText(QStringLiteral("رضايي"));
                  // The first-name list, the list box and the two globals below are filled by hand
                  // to show that a second loading leaves them alone. The last-name and course
                  // boxes and the total are changed to show that it does reset those.
                  Form4->ComboBox2->AddItem(QStringLiteral("علي"));
                  Form4->ComboBox2->SetText(QStringLiteral("علي"));
                  Form4->ComboBox3->SetText(QStringLiteral("فيزيک 1"));
                  Form4->ListBox1->AddItem(QStringLiteral("رياضي 1            3    واحد"));
                  Form4->Edit1->SetText(QStringLiteral("3"));
                  SelectedCodes[0] = 11;
                  SelectedCount = 1;

                  Press(Form1->Button3);
                  // Still three names, not six: the second loading empties the list before filling
                  // it. The text set above is gone as well.
                  EXPECT_EQ(Form4->ComboBox1->Items(), lastNames);
                  EXPECT_EQ(Form4->ComboBox1->Text(), QString());
                  EXPECT_EQ(Form4->ComboBox3->Items(), QStringList({"رياضي 1", "فيزيک 1"}));
                  EXPECT_EQ(Form4->ComboBox3->Text(), QString());
                  EXPECT_EQ(Form4->Edit1->Text(), QStringLiteral("0"));
                  // From here on the values are the ones set by hand before the second click, the
                  // selected code and count included.
                  EXPECT_EQ(Form4->ComboBox2->Items(), QStringList({"علي"}));
                  EXPECT_EQ(Form4->ComboBox2->Text(), QStringLiteral("علي"));
                  EXPECT_EQ(Form4->ListBox1->ItemCount(), 1);
                  EXPECT_EQ(SelectedCodes[0], 11);
                  EXPECT_EQ(SelectedCount, 1);
              }),
              0);
    EXPECT_TRUE(boxes.Boxes().empty());
}

// The command given at once after start-up, while many students and courses are still being read
// (the window is drawn before its lists are read), and again once the reads have ended: a list
// dropped down holds every row in table order either way, and a damaged page among the students
// is the same one error both ways, with no part of the rows shown as the list.
TEST_F(MainWindow, TheCommandGivenWhileTheRowsAreReadShowsEveryRowOrTheSameError) {
    constexpr int rows = 300'000;
    // The recursive query counts from 1 up to the number put in for %1, giving one row per number
    // without 300,000 separate inserts.
    const QString fill = QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ");
    TableFixture::Exec(QStringLiteral("stdata.db"),
                       fill.arg(rows) + QStringLiteral("INSERT INTO stdata SELECT i, 'first ' || "
                                                       "i, 'last ' || (i % 997), 0, 0 FROM n"));
    TableFixture::Exec(QStringLiteral("bdata.db"),
                       fill.arg(rows) +
                           QStringLiteral("INSERT INTO bdata SELECT i, 'course ' || i, 3 FROM n"));
    // Turns a list index, counted from 0, into the name stored for table row index + 1. Index 0
    // gives "last 1", index 996 gives 997 % 997 and so "last 0", and index 997 gives "last 1"
    // again. The names therefore repeat, but a shifted or missing row still shows up as a
    // mismatch.
    const auto lastName = [](int row) { return QStringLiteral("last %1").arg((row + 1) % 997); };
    const auto readsEnded = [] {
        return !Form4->Table1->RowsArriving() && !Form4->Table2->RowsArriving();
    };
    // Plain copies of what the windows showed, because the windows are gone once Start returns and
    // the comparisons come after that.
    struct Seen {
        QStringList lastNames;
        int dropped = 0; // entries of the last-name list dropped down
        int courses = 0;
        QString total;
        QStringList boxes;
    };
    // Makes one full run of the program and returns what it showed. The boxes are cleared first,
    // so the result holds those of this run alone.
    const auto command = [&](bool atOnce) {
        Seen seen;
        boxes.Clear();
        EXPECT_EQ(Start([&] {
                      // Waits with the event loop running, so the reads can finish. If the time
                      // runs out, the macro leaves the scenario and the fields of Seen keep their
                      // empty defaults, which the comparisons then report.
                      if (!atOnce)
                          QTRY_VERIFY_WITH_TIMEOUT(readsEnded(), 60'000);
                      Press(Form1->Button3);
                      Form4->ComboBox1->showPopup();
                      // Counted from the popup's own model while it is open, separately from
                      // Items() below, so a list dropped down half filled would be noticed.
                      seen.dropped = Form4->ComboBox1->view()->model()->rowCount();
                      Form4->ComboBox1->hidePopup();
                      seen.lastNames = Form4->ComboBox1->Items();
                      seen.courses = Form4->ComboBox3->ItemCount();
                      seen.total = Form4->Edit1->Text();
                  }),
                  0);
        // Collected after the run has ended, so an error reported late, up to the exit, is
        // included.
        for (const auto& box : boxes.Boxes())
            seen.boxes << box.text;
        return seen;
    };

    for (const bool atOnce : {true, false}) {
        SCOPED_TRACE(atOnce ? "at once" : "after the reads");
        const Seen seen = command(atOnce);
        EXPECT_EQ(seen.boxes, QStringList());
        EXPECT_EQ(seen.dropped, rows);
        EXPECT_EQ(seen.courses, rows);
        EXPECT_EQ(seen.total, QStringLiteral("0"));
        // Fatal, because the loop below indexes the list up to this size. The loop's own check is
        // fatal too, so one shifted row gives one message rather than hundreds of thousands.
        ASSERT_EQ(seen.lastNames.size(), rows);
        for (int r = 0; r < rows; ++r)
            ASSERT_EQ(seen.lastNames[r], lastName(r)) << r;
    }

    // A page three quarters into the students' file, overwritten; each run on a copy of its own,
    // since a file whose check failed stays failed for the whole process while it is unchanged.
    {
        QFile f(QStringLiteral("stdata.db"));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // The integer division rounds the offset down to a multiple of 4096, so the write covers
        // one whole block instead of parts of two. For a file of 10,000,000 bytes, three quarters
        // is 7,500,000, and the write starts at 1831 * 4096 = 7,499,776.
        ASSERT_TRUE(f.seek(f.size() / 4 * 3 / 4096 * 4096));
        ASSERT_EQ(f.write(QByteArray(4096, '\xff')), 4096);
    }
    // The damaged file is kept under another name as the source of the copies, so no run opens it
    // directly.
    ASSERT_TRUE(QFile::rename(QStringLiteral("stdata.db"), QStringLiteral("damaged.db")));
    const auto damaged = [&](bool atOnce) {
        // QFile::copy does not overwrite an existing file, so the previous run's copy must go
        // first. On the first call there is nothing to remove, which does no harm.
        QFile::remove(QStringLiteral("stdata.db"));
        EXPECT_TRUE(QFile::copy(QStringLiteral("damaged.db"), QStringLiteral("stdata.db")));
        return command(atOnce);
    };
    // The run that waits for the reads comes first and serves as the yardstick: the run at once
    // must show the same box, course count and total.
    const Seen after = damaged(false);
    ASSERT_EQ(after.boxes.size(), 1);
    // Either wording of the error is accepted; the comparison further down still requires both
    // runs to show the same one.
    EXPECT_TRUE(after.boxes[0].contains(QStringLiteral("damaged")) ||
                after.boxes[0].contains(QStringLiteral("malformed")))
        << after.boxes[0].toStdString();
    EXPECT_EQ(after.lastNames, QStringList());
    const Seen atOnce = damaged(true);
    EXPECT_EQ(atOnce.boxes, after.boxes);
    EXPECT_EQ(atOnce.dropped, 0);
    EXPECT_EQ(atOnce.lastNames, QStringList());
    EXPECT_EQ(atOnce.courses, after.courses);
    EXPECT_EQ(atOnce.total, after.total);
}

TEST_F(MainWindow, ReportReloadsTheLastNamesAndKeepsTheFirstNames) {
    Students({{8101, u"علي", u"رضايي", 1381, 1}, {8102, u"مريم", u"احمدي", 1382, 2}});
    EXPECT_EQ(Start([] {
                  Press(Form1->Button5);
                  EXPECT_TRUE(Form5->isVisible());
                  EXPECT_EQ(Form5->ComboBox1->Items(), QStringList({"رضايي", "احمدي"}));

                  // The operator's entries before the second click: the last-name text must be
                  // cleared by the reload, while the first-name list and its text must survive it.
                  Form5->ComboBox1->SetText(QStringLiteral("رضايي"));
                  Form5->ComboBox2->AddItem(QStringLiteral("علي"));
                  Form5->ComboBox2->SetText(QStringLiteral("علي"));
                  Press(Form1->Button5);
                  EXPECT_EQ(Form5->ComboBox1->Items(), QStringList({"رضايي", "احمدي"}));
                  EXPECT_EQ(Form5->ComboBox1->Text(), QString());
                  EXPECT_EQ(Form5->ComboBox2->Items(), QStringList({"علي"}));
                  EXPECT_EQ(Form5->ComboBox2->Text(), QStringLiteral("علي"));
                  EXPECT_EQ(Form5->focusWidget(), Form5->ComboBox1);
              }),
              0);
}

// A row without a value where a name is read: the loading stops at that row with the conversion
// error; the window is shown, the names before the row stay, later steps are not done.
TEST_F(MainWindow, ARowWithoutANameStopsTheLoadingAtThatRow) {
    const QString nullToString =
        QStringLiteral("Could not convert variant of type (Null) into type (String)");
    // The expected values also fix the order of the loading: last names, then courses, then the
    // total. A bad student leaves "earlier course" and "7" untouched; a bad course replaces the
    // course list with the names before it but still leaves "7".
    const struct {
        const char* what;
        Rows students;
        Rows courses;
        // A pointer to member, since Form1 does not exist yet when this table is built. It is
        // applied to Form1 inside the run.
        vcl::TButton* TForm1::* button;
        QStringList lastNames;
        QStringList courseNames;
        QString unitTotal;
    } cases[] = {
        {"unit selection, a student without a last name as third of five",
         {{1, u"a", u"رضايي", 0, 0},
          {2, u"b", u"احمدي", 0, 0},
          {3, u"c", db::Value(), 0, 0},
          {4, u"d", u"کريمي", 0, 0},
          {5, u"e", u"صالحي", 0, 0}},
         {{11, u"رياضي 1", 3}},
         &TForm1::Button3,
         {"رضايي", "احمدي"},
         {"earlier course"},
         "7"},
        {"unit selection, a course without a name as second",
         {{1, u"a", u"رضايي", 0, 0}},
         {{11, u"رياضي 1", 3}, {12, db::Value(), 3}, {13, u"فيزيک 1", 3}},
         &TForm1::Button3,
         {"رضايي"},
         {"رياضي 1"},
         "7"},
        {"report, a student without a last name as third of five",
         {{1, u"a", u"رضايي", 0, 0},
          {2, u"b", u"احمدي", 0, 0},
          {3, u"c", db::Value(), 0, 0},
          {4, u"d", u"کريمي", 0, 0},
          {5, u"e", u"صالحي", 0, 0}},
         {},
         &TForm1::Button5,
         {"رضايي", "احمدي"},
         {"earlier course"},
         "7"},
    };
    for (const auto& c : cases) {
        // Each case gets its own folder and new tables, so the rows of one case cannot add to
        // those of the next.
        testsupport::TempFolder caseFolder;
        TableFixture::CreateDefaultTables();
        Students(c.students);
        Courses(c.courses);
        boxes.Clear();
        EXPECT_EQ(Start([&] {
                      // Marks the course list and the total before the click, so that a step that
                      // was not reached can be told from one that ran. The report case leaves
                      // Form4 alone, so both marks stay.
                      Form4->ComboBox3->AddItem(QStringLiteral("earlier course"));
                      Form4->Edit1->SetText(QStringLiteral("7"));
                      Press(Form1->*c.button);
                      const bool report = c.button == &TForm1::Button5;
                      EXPECT_TRUE(report ? Form5->isVisible() : Form4->isVisible()) << c.what;
                      const auto* names = report ? Form5->ComboBox1 : Form4->ComboBox1;
                      EXPECT_EQ(names->Items(), c.lastNames) << c.what;
                      EXPECT_EQ(Form4->ComboBox3->Items(), c.courseNames) << c.what;
                      EXPECT_EQ(Form4->Edit1->Text(), c.unitTotal) << c.what;
                      // The table being read stays open at the row where it stopped.
                      const bool studentsFailed = c.lastNames.size() < c.students.size();
                      const db::TTable& read = report           ? *Form5->Table1
                                               : studentsFailed ? *Form4->Table1
                                                                : *Form4->Table2;
                      EXPECT_TRUE(read.Active()) << c.what;
                  }),
                  0)
            << c.what;
        // Fatal, because the next check reads the first box. It ends the whole test, so later
        // cases are not run after such a failure.
        ASSERT_EQ(boxes.Boxes().size(), 1u) << c.what;
        EXPECT_EQ(boxes.Boxes()[0], (testsupport::RecordingDialogService::Record{
                                        vcl::DialogService::Box::Error, QStringLiteral("Project1"),
                                        vcl::TApplication::ErrorBoxText(nullToString)}))
            << c.what;
    }
}

} // namespace
