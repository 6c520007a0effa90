// A routine restart of the server (pg_ctl restart -m fast, which ends every connection) while the
// operator fills a window: the confirm that follows stores once, and the operator sees no box.

#include "ReportToFile.h"
#include "SelectionTables.h"
#include "app/Unit1.h"
#include "catalogue/Unit2.h"
#include "db/server/DeskGroups.h"
#include "report/Unit5.h"
#include "reports/PdfProbe.h"
#include "selection/Unit4.h"
#include "support/OperatorSteps.h"
#include "support/ProgramScenario.h"
#include "support/RecordingDialogService.h"
#include "support/TempFolder.h"
#include "support/TestServer.h"

#include <gtest/gtest.h>

namespace {

using db::Value;
using Rows = QList<QList<Value>>;
using testsupport::Press;
using testsupport::TestDatabase;
using testsupport::Type;

// Goes through registration, unit selection and report in one run, with a restart between filling
// and confirm in each. The connection the desk had while the window was filled is gone by then, so
// each confirm has to get through on a new one.
TEST(ServerRestart, BetweenFillingAWindowAndItsConfirmCostsTheOperatorNothing) {
    if (!testsupport::TestServer::Available())
        GTEST_SKIP() << "no PostgreSQL server for the tests (run them through ctest)";
    // The chosen courses are kept in globals and the program runs in this process, so an earlier
    // test's selection would otherwise carry over.
    SelectedCodes.fill(0);
    SelectedCount = 0;
    DuplicateFound = 0;
    const testsupport::OwnServer server; // of its own, since this test restarts it
    TestDatabase database(server.Url());
    // Six courses of three units make 18, which the ceiling lets through, so no refusal box can
    // come from the selection itself.
    const QStringList courses = deskstest::SelectionTables(database);
    const QString desk = database.CreateMember(db::DeskGroups::Registering);
    testsupport::TempFolder folder;
    testsupport::RecordingDialogService boxes;
    const QString pdf = folder.File(QStringLiteral("report.pdf"));
    deskstest::AnswerReportWithFile(boxes, pdf);

    const int exit = testsupport::RunProgramScenario(
        &boxes,
        [&] {
            Press(Form1->Button1);
            Type(Form2->Edit1, QStringLiteral("8101"));
            Type(Form2->Edit2, QStringLiteral("Ali"));
            Type(Form2->Edit3, QStringLiteral("Rezaei"));
            Type(Form2->Edit4, QStringLiteral("1402"));
            Type(Form2->Edit5, QStringLiteral("55"));
            server.Restart();
            Press(Form2->Button2);
            EXPECT_FALSE(Form2->isVisible());

            Press(Form1->Button3);
            Type(Form4->ComboBox1, QStringLiteral("Karimi"));
            Form4->ComboBox2->SetText(QStringLiteral("Sara"));
            for (const QString& course : courses) {
                Form4->ComboBox3->SetText(course);
                Press(Form4->SpeedButton1);
            }
            // The chosen courses are still only in the window here; their rows go into vahed with
            // the confirm.
            server.Restart();
            Press(Form4->Button2);
            EXPECT_FALSE(Form4->isVisible());

            Press(Form1->Button5);
            Type(Form5->ComboBox1, QStringLiteral("Karimi"));
            Form5->ComboBox2->SetText(QStringLiteral("Sara"));
            server.Restart();
            Press(Form5->Button2);
            EXPECT_FALSE(Form5->isVisible());
        },
        database.Url(desk));
    EXPECT_EQ(exit, 0);
    // Even a box followed by a successful retry would fail here. The output dialog is answered
    // through OnExec and adds no text.
    EXPECT_EQ(boxes.Texts(), QStringList());
    // The whole table is listed, so a registration stored twice would show as a second 8101 behind
    // the first.
    EXPECT_EQ(database.Query(QStringLiteral("SELECT code, fname FROM stdata ORDER BY row_order")),
              (Rows{{77, QStringLiteral("Sara")}, {8101, QStringLiteral("Ali")}}));
    EXPECT_EQ(database.Query(QStringLiteral("SELECT stcode, bcode FROM vahed ORDER BY row_order")),
              (Rows{{77, 1}, {77, 2}, {77, 3}, {77, 4}, {77, 5}, {77, 6}}));
    // The report stores a row in show for each course; a confirm repeated after its rows were
    // stored would leave 12.
    EXPECT_EQ(database.Query(QStringLiteral("SELECT count(*) FROM show WHERE code = 77")),
              (Rows{{6}}));
    EXPECT_TRUE(reportstest::PdfProbe::Text(pdf).contains(u"Course 6"));
}

} // namespace
