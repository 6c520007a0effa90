/*
 * Checks how the program starts and ends: which windows appear, which tables are open, the exit
 * code, and the error box when a table file is missing. Most tests record the boxes in place of
 * showing them; the last one shows the real boxes and has a BoxAnswerer press their buttons. A
 * start-up that fails returns 1 and never calls the scenario, while a run ended by the operator
 * returns 0. Files are removed or filled before the program starts, because it opens its tables
 * while making its windows.
 */
#include "ProgramRun.h"
#include "app/Unit1.h"
#include "catalogue/Unit2.h"
#include "catalogue/Unit3.h"
#include "core/Exception.h"
#include "db/TTable.h"
#include "report/Unit5.h"
#include "selection/Unit4.h"
#include "support/TableFixture.h"
#include "vcl/TApplication.h"

#include <QCloseEvent>
#include <QFile>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTest>
#include <QWindow>

namespace {

using Startup = ProgramRun;
using Box = vcl::DialogService::Box;

TEST_F(Startup, WithTheFourTablesShowsOnlyTheMainWindowWithTheFocusOnItsFirstButton) {
    const int code = Start([] {
        EXPECT_TRUE(Form1->isVisible());
        // mid(1) skips Form1, the first of the five; the others have been made but must stay
        // hidden.
        for (const vcl::TForm* other : TheFiveWindows().mid(1))
            EXPECT_FALSE(other->isVisible()) << other->objectName().toStdString();
        EXPECT_EQ(Form1->frameGeometry(), QRect(488, 191, 342, 270));
        EXPECT_EQ(Form1->windowTitle(), QStringLiteral("انتخواب واحد دانشجويان"));

        QStringList captions;
        // Button5 is listed before Button4, so the captions read with the report before the exit.
        for (const vcl::TButton* b :
             {Form1->Button1, Form1->Button2, Form1->Button3, Form1->Button5, Form1->Button4})
            captions << b->Caption();
        EXPECT_EQ(captions,
                  QStringList({"ثبت نام", "ثبت درس", "واحد گيري", "گزارش واحد گيري", "خروج"}));
        EXPECT_EQ(Form1->focusWidget(), Form1->Button1);

        // Every table component was opened while its window was made.
        for (const db::TTable* t : {Form2->Table1.get(), Form3->Table1.get(), Form4->Table1.get(),
                                    Form4->Table2.get(), Form4->Table3.get(), Form5->Table1.get(),
                                    Form5->Table2.get(), Form5->Table3.get(), Form5->Table4.get()})
            EXPECT_TRUE(t->Active())
                << t->Name().toStdString() << " " << t->TableName().toStdString();
    });
    EXPECT_EQ(code, 0);
    // The list covers the whole run, so it would also reveal a window that appeared briefly and
    // was hidden again before the checks above.
    EXPECT_EQ(shown.names, QStringList({"Form1"}));
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(Form1, nullptr) << "the windows go with the program";
    EXPECT_EQ(Form5, nullptr);
}

// The engine's own message for a table component that cannot open its file.
core::Exception OpenError(const QString& component, const QString& file) {
    // Opens a component of the same name on the same missing file, outside the program, to obtain
    // the class name and message that the fatal box must contain. The file must already be removed
    // from the current working folder.
    db::TTable table(component, file);
    try {
        table.Open();
    } catch (const core::Exception& error) {
        return error;
    }
    // ADD_FAILURE records the failure but does not leave the function, so an exception with an
    // empty message is returned to satisfy the return type.
    ADD_FAILURE() << "opening " << file.toStdString() << " did not fail";
    return core::Exception({});
}

// The windows are made in the order Form2, Form3, Form4, Form5, and the first table that fails
// ends the start-up. The last two cases name their files in the opposite order: with show.db and
// vahed.db missing, Form4 fails on vahed.db before Form5 gets to show.db.
TEST_F(Startup, AMissingTableEndsStartUpWithTheFatalErrorBoxOfTheFirstFailingTable) {
    const struct {
        QStringList missing;
        QString failing;   // the file whose error is shown
        QString component; // the failing component of the window being made
    } cases[] = {
        {{"stdata.db"}, "stdata.db", "Table1"},          // Form2
        {{"bdata.db"}, "bdata.db", "Table1"},            // Form3
        {{"vahed.db"}, "vahed.db", "Table3"},            // Form4, after its Table1 and Table2
        {{"show.db"}, "show.db", "Table4"},              // Form5
        {{"show.db", "vahed.db"}, "vahed.db", "Table3"}, // the first in start-up order decides
        {{"bdata.db", "stdata.db"}, "stdata.db", "Table1"},
    };
    for (const auto& c : cases) {
        testsupport::TempFolder caseFolder;
        testsupport::TableFixture::CreateDefaultTables();
        for (const QString& file : c.missing)
            QFile::remove(file);
        boxes.Clear();
        // The recorders belong to the fixture and outlive each run, so they are emptied for every
        // case.
        shown.names.clear();
        const core::Exception expected = OpenError(c.component, c.failing);

        // Stays false unless Start calls the scenario, which must not happen when start-up fails.
        bool ran = false;
        EXPECT_EQ(Start([&] { ran = true; }), 1) << c.failing.toStdString();
        EXPECT_FALSE(ran) << "the program never runs";
        EXPECT_TRUE(shown.names.isEmpty()) << shown.names.join(u',').toStdString();
        ASSERT_EQ(boxes.Boxes().size(), 1u) << c.failing.toStdString();
        const auto& box = boxes.Boxes()[0];
        EXPECT_EQ(box.kind, Box::Error);
        EXPECT_EQ(box.caption, QStringLiteral("Application Error"));
        // The text is checked in three parts: this head, an address, and the usual error text on a
        // new line. The address cannot be known beforehand, so it is matched by shape alone: at
        // least eight upper-case hexadecimal digits, a full stop and a line break.
        const QString head =
            QStringLiteral("Exception %1 in module Project1 at ").arg(expected.ClassName());
        EXPECT_TRUE(box.text.startsWith(head)) << box.text.toStdString();
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{8,}\\.\n"))
                        .match(box.text.mid(head.size()))
                        .hasMatch())
            << box.text.toStdString();
        EXPECT_TRUE(box.text.endsWith(u'\n' + vcl::TApplication::ErrorBoxText(expected.Message())))
            << box.text.toStdString();
        // Does not depend on OpenError: the box itself has to name the file that failed.
        EXPECT_TRUE(box.text.contains(c.failing)) << box.text.toStdString();
    }
}

TEST_F(Startup, TheExitButtonAndTheCloseBoxEachEndTheProgramWithCodeZero) {
    const struct {
        const char* what;
        std::function<void()> end;
    } cases[] = {
        {"exit button", [] { QTest::mouseClick(Form1->Button4, Qt::LeftButton); }},
        {"close box",
         [] {
             // The event goes to the native window's QWindow, the path a close request from the
             // display takes, instead of calling close() on the form. sendEvent delivers it before
             // returning and does not take ownership, so a local event is enough.
             QCloseEvent close;
             QCoreApplication::sendEvent(Form1->windowHandle(), &close);
         }},
        {"exit with the unit selection window open",
         [] {
             // A second window is left open to show that the exit ends the program regardless. The
             // ASSERT below leaves just this lambda; the main window would then still be visible
             // and the case would fail on that.
             QTest::mouseClick(Form1->Button3, Qt::LeftButton);
             ASSERT_TRUE(Form4->isVisible());
             QTest::mouseClick(Form1->Button4, Qt::LeftButton);
         }},
        {"exit from the keyboard",
         [] {
             Form1->Button4->setFocus();
             // A button is pressed by Space when the key is released, and keyClick sends both the
             // press and the release.
             QTest::keyClick(Form1->Button4, Qt::Key_Space);
         }},
    };
    for (const auto& c : cases) {
        boxes.Clear();
        // Starts as true, so a scenario that never ran would fail the check too. It is set
        // straight after the ending action, before Start could press the exit button itself.
        bool stillRunning = true;
        EXPECT_EQ(Start([&] {
                      c.end();
                      stillRunning = Form1->isVisible();
                  }),
                  0)
            << c.what;
        EXPECT_FALSE(stillRunning) << c.what;
        EXPECT_TRUE(boxes.Boxes().empty()) << c.what;
        // Ending the program, even with the unit selection window open, must not write any row to
        // this table.
        EXPECT_TRUE(testsupport::TableFixture::Query("vahed.db", "SELECT * FROM vahed").isEmpty());
    }
}

} // namespace

namespace {

// The whole way through the real boxes, answered as the operator would.
TEST_F(Startup, TheRealFatalErrorBoxAndErrorBoxAreShownAndAnswered) {
    {
        // The block gives the first half its own folder and answerer. Both are gone before the
        // second half, which uses the fixture's folder, where the four tables are complete.
        testsupport::TempFolder caseFolder;
        testsupport::TableFixture::CreateDefaultTables();
        QFile::remove(QStringLiteral("vahed.db"));
        // Must exist before the program starts: a real box waits for an answer, and here it
        // appears during start-up, before any scenario could run.
        BoxAnswerer answerer;
        EXPECT_EQ(StartWithRealBoxes(), 1);
        ASSERT_EQ(answerer.seen.size(), 1);
        const SeenBox& fatal = answerer.seen[0];
        EXPECT_EQ(fatal.title, QStringLiteral("Application Error"));
        EXPECT_EQ(fatal.icon, QMessageBox::Critical);
        EXPECT_EQ(fatal.buttons, QStringList({"OK"}));
        // SeenBox starts out as right-to-left, so this passes only if the direction was really
        // read from the box.
        EXPECT_EQ(fatal.direction, Qt::LeftToRight);
        EXPECT_TRUE(fatal.text.startsWith(QStringLiteral("Exception ")))
            << fatal.text.toStdString();
        EXPECT_TRUE(fatal.text.contains(QStringLiteral("vahed.db"))) << fatal.text.toStdString();
        // Real boxes are windows as well and may be noted in this list, so only names beginning
        // with "Form" are counted.
        EXPECT_TRUE(shown.names.filter(QRegularExpression(QStringLiteral("^Form"))).isEmpty());
    }

    // A student without a last name makes the unit selection loading fail while the program is
    // running, which leads to the ordinary error box instead of the fatal one.
    testsupport::TableFixture::Insert(QStringLiteral("stdata.db"), QStringLiteral("stdata"),
                                      {{1, u"a", db::Value(), 0, 0}});
    BoxAnswerer answerer;
    // The exit code is 0 although an error was shown: once the box is answered, the program
    // carries on until the exit button is pressed.
    EXPECT_EQ(StartWithRealBoxes([&answerer] {
                  QTest::mouseClick(Form1->Button3, Qt::LeftButton);
                  EXPECT_TRUE(Form4->isVisible());
                  // Once the rows have been read, if they were still being read at the click.
                  QTRY_COMPARE_WITH_TIMEOUT(answerer.seen.size(), 1, 60'000);
              }),
              0);
    // Repeated after the run, so a second box appearing on the way to the exit would be caught. It
    // also guards the access to the first entry below.
    ASSERT_EQ(answerer.seen.size(), 1);
    const SeenBox& error = answerer.seen[0];
    EXPECT_EQ(error.title, QStringLiteral("Project1"));
    EXPECT_EQ(error.text,
              QStringLiteral("Could not convert variant of type (Null) into type (String)"));
    EXPECT_EQ(error.icon, QMessageBox::Critical);
    EXPECT_EQ(error.buttons, QStringList({"OK"}));
}

} // namespace
