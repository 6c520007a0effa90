// Printing through a real print system: Debian's CUPS scheduler, started for the tests with a
// queue of their own (tests/reports/cups-server, a CTest fixture), takes the default report
// from the output-options dialog's printer choice; the job it keeps is read back.
#include "core/Exception.h"
#include "data/DefaultSchema.h"
#include "db/TTable.h"
#include "db/files/TableFileSchema.h"
#include "reports/PdfProbe.h"
#include "reports/PrintJob.h"
#include "reports/ReportFixture.h"
#include "reports/TRvOutputDialog.h"
#include "reports/TRvProject.h"
#include "reports/TRvTableConnection.h"
#include "reports/ValueText.h"
#include "support/RecordingDialogService.h"
#include "support/TableFixture.h"
#include "support/TempFolder.h"
#include "vcl/TApplication.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRadioButton>
#include <QSpinBox>
#include <QThread>
#include <gtest/gtest.h>

namespace {

using reportstest::Fa;
using reportstest::PdfProbe;

const QString kCups = QStringLiteral(UNITSEL_CUPS_DIR);
const QString kQueue = QStringLiteral("UnitselTest");

// Gives each test its own folder with a database and a project, and points the print system and
// the temporary files at places the tests can look into. The members are built before the
// constructor's body runs, but the project is executed only in the tests, after both variables are
// set.
class PrinterJob : public ::testing::Test {
protected:
    PrinterJob() {
        // Before the print support asks the print system for the first time.
        qputenv("CUPS_SERVER", (kCups + QStringLiteral("/cups.sock")).toUtf8());
        // The job's file is made in the temporary folder: this one, to see that none is left.
        QDir().mkpath(temp());
        qputenv("TMPDIR", temp().toUtf8());
        application.UseDialogs(dialogs);
        db::TableFileSchema::Create(data::DefaultSchema::Report(),
                                    folder.File(QStringLiteral("show.db")));
        project.SetProjectFile(reportstest::CopyDefaultProject(folder));
        project.SetDate(QDate(2024, 3, 21));
    }
    // Runs before the members go, so TMPDIR no longer points into the folder when that is
    // destroyed.
    ~PrinterJob() override { qunsetenv("TMPDIR"); }

    QString temp() const { return folder.File(QStringLiteral("tmp")); }

    void AddStudents() {
        // Three rows but two students: the first two rows share the number 9512001, so the report
        // comes to two pages, one for each student.
        testsupport::TableFixture::Insert(
            folder.File(QStringLiteral("show.db")), QStringLiteral("show"),
            {{9512001, Fa("مريم"), Fa("احمدي"), 1234567, 1398, Fa("رياضي عمومي"), 3},
             {9512001, Fa("مريم"), Fa("احمدي"), 1234567, 1398, Fa("فيزيک پايه"), 4},
             {9512002, Fa("علي"), Fa("رضايي"), 7654321, 1399, Fa("آمار"), 3}});
    }

    static QStringList Jobs() {
        return QDir(kCups + QStringLiteral("/out"))
            .entryList({QStringLiteral("job-*")}, QDir::Files, QDir::Name);
    }

    // Every job the scheduler holds or has held, as its own list tells them at once.
    static int JobCount() {
        QProcess lpstat;
        // Finished jobs are asked for too, so a job that prints quickly does not drop out of the
        // count. Each non-empty line of the answer counts as one job.
        lpstat.start(QStringLiteral("lpstat"),
                     {QStringLiteral("-W"), QStringLiteral("all"), QStringLiteral("-o"), kQueue});
        lpstat.waitForFinished(10000);
        return static_cast<int>(QString::fromUtf8(lpstat.readAllStandardOutput())
                                    .split(u'\n', Qt::SkipEmptyParts)
                                    .size());
    }

    // The job that the queue kept after the ones given, once it is there (20 s at most).
    static QString NewJob(const QStringList& before) {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 20000) {
            for (const QString& job : Jobs()) {
                // Jobs also lists names ending in .tmp; these are passed over, and the folder is
                // read again after 50 ms. When the time is up the result is an empty string, which
                // the caller must check before reading the job.
                if (!before.contains(job) && !job.endsWith(QStringLiteral(".tmp"))) {
                    return kCups + QStringLiteral("/out/") + job;
                }
            }
            QThread::msleep(50);
        }
        return {};
    }

    // The order matters: RvTableConnection1 takes the address of Table4, and folder, being first,
    // is destroyed after the members that work with files in it.
    testsupport::TempFolder folder;
    testsupport::RecordingDialogService dialogs;
    vcl::TApplication application;
    db::TTable Table4{QStringLiteral("Table4"), QStringLiteral("show.db")};
    reports::TRvTableConnection RvTableConnection1{QStringLiteral("RvTableConnection1"), &Table4};
    reports::TRvProject project;
};

TEST_F(PrinterJob, TheDefaultReportReachesTheQueueWithTheCopiesAndPagesChosen) {
    ASSERT_TRUE(QFileInfo(kCups + QStringLiteral("/cups.sock")).exists())
        << "the print system of the tests is not running (CTest fixture cups)";
    AddStudents();
    // With one student on page 1 and the other on page 2, two copies give pages 1, 2, 1, 2 when
    // collated and 1, 1, 2, 2 when not.
    const struct {
        const char* name;
        int copies;
        bool collate;
        int from, to;       // 0: every page
        QStringList sheets; // the student on each sheet of the job
    } cases[] = {
        {"every page once", 1, true, 0, 0, {Fa("مريم احمدي"), Fa("علي رضايي")}},
        {"two copies of the second page", 2, true, 2, 2, {Fa("علي رضايي"), Fa("علي رضايي")}},
        {"two copies collated",
         2,
         true,
         0,
         0,
         {Fa("مريم احمدي"), Fa("علي رضايي"), Fa("مريم احمدي"), Fa("علي رضايي")}},
        {"two copies uncollated",
         2,
         false,
         0,
         0,
         {Fa("مريم احمدي"), Fa("مريم احمدي"), Fa("علي رضايي"), Fa("علي رضايي")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.Clear();
        // Set before Execute, as the dialog has to be answered while that call is running. The
        // handler holds c by reference, which stays valid for the whole iteration.
        dialogs.OnExec = reportstest::AnswerOptions([&c](reports::TRvOutputDialog& options) {
            auto* printer = options.findChild<QRadioButton*>(QStringLiteral("PrinterButton"));
            EXPECT_TRUE(printer->isEnabled());
            printer->setChecked(true);
            auto* box = options.findChild<QComboBox*>(QStringLiteral("PrinterBox"));
            // setCurrentText passes over a name that a list without editing lacks, so a missing
            // queue has to be caught here.
            EXPECT_GE(box->findText(kQueue), 0);
            box->setCurrentText(kQueue);
            options.findChild<QSpinBox*>(QStringLiteral("CopiesBox"))->setValue(c.copies);
            options.findChild<QCheckBox*>(QStringLiteral("CollateBox"))->setChecked(c.collate);
            if (c.from > 0) {
                options.findChild<QRadioButton*>(QStringLiteral("RangeButton"))->setChecked(true);
                options.findChild<QSpinBox*>(QStringLiteral("FromPageBox"))->setValue(c.from);
                options.findChild<QSpinBox*>(QStringLiteral("ToPageBox"))->setValue(c.to);
            }
        });
        // Both are taken before printing, as the queue keeps the jobs of earlier cases and only
        // the difference tells of this one.
        const QStringList before = Jobs();
        const int jobsBefore = JobCount();
        project.Execute();

        const QString job = NewJob(before);
        ASSERT_FALSE(job.isEmpty()) << "no job reached the queue";
        // Copies must not become jobs of their own: two collated copies of both pages are one job
        // of four sheets.
        EXPECT_EQ(JobCount(), jobsBefore + 1);
        ASSERT_EQ(PdfProbe::Pages(job), c.sheets.size());
        for (int sheet = 1; sheet <= c.sheets.size(); ++sheet) {
            // The job is the file output's PDF: its text is the stored letters themselves.
            const QString text = PdfProbe::Text(job, sheet);
            const QString student = c.sheets[sheet - 1];
            EXPECT_TRUE(text.contains(student)) << sheet << "\n" << text.toStdString();
            EXPECT_TRUE(text.contains(Fa("گزارش واحد گيري"))) << text.toStdString();
            // The other student's name must be missing, so that a sheet carrying the text of both
            // pages fails as well as one with the wrong page.
            const QString other = student == Fa("علي رضايي") ? Fa("مريم احمدي") : Fa("علي رضايي");
            EXPECT_FALSE(text.contains(other)) << sheet;
        }
        EXPECT_TRUE(dialogs.Boxes().empty());
        EXPECT_TRUE(QDir(temp()).isEmpty()) << "the job's file is left behind";
    }
}

TEST_F(PrinterJob, ACancelAtAnyStepLeavesNoJobAndNoFile) {
    ASSERT_TRUE(QFileInfo(kCups + QStringLiteral("/cups.sock")).exists());
    // A sheet a student: enough sheets that the making of them is seen in the status window.
    QList<QList<db::Value>> rows;
    // The numbers run from 9512000 to 9512299, a different student in each row, unlike
    // AddStudents, where two rows share one.
    for (int student = 0; student < 300; ++student) {
        rows.append({9512000 + student, Fa("مريم"), QStringLiteral("Name%1").arg(student), 1234567,
                     1398, Fa("رياضي عمومي"), 3});
    }
    testsupport::TableFixture::Insert(folder.File(QStringLiteral("show.db")),
                                      QStringLiteral("show"), rows);
    for (const char* step : {"چيدن صفحه", "ساختن برگ", "فرستادن به چاپگر"}) {
        SCOPED_TRACE(step);
        dialogs.Clear();
        dialogs.OnExec = reportstest::ChoosePrinter(kQueue);
        const int jobsBefore = JobCount();
        // Made before Execute, since the press has to come while that call is running, and anew
        // for each step, so that it waits for that step's text.
        reportstest::StatusCancel cancel(Fa(step));
        project.Execute();

        // Without a press the checks below would say nothing about cancelling, so the test stops
        // here.
        ASSERT_FALSE(cancel.PressedAt().isEmpty()) << "the step was never shown";
        EXPECT_EQ(cancel.LastSeen(), Fa("در حال انصراف…"));
        // The scheduler's own count is compared, so there is no need to wait as NewJob does to see
        // that nothing was queued.
        EXPECT_EQ(JobCount(), jobsBefore);
        EXPECT_TRUE(QDir(temp()).isEmpty());
        EXPECT_TRUE(reportstest::PdfFiles(folder).isEmpty());
        EXPECT_TRUE(dialogs.Boxes().empty());
    }
}

TEST_F(PrinterJob, AJobThePrintSystemRefusesIsReportedAndLeavesNoFile) {
    ASSERT_TRUE(QFileInfo(kCups + QStringLiteral("/cups.sock")).exists());
    reports::ReportDocument document;
    document.title = QStringLiteral("Units");
    document.pageSize = QSizeF(100.0, 100.0);
    document.fonts.append(reports::FontSpec{{QStringLiteral("DejaVu Sans")}, 12.0});
    document.pages.resize(1);
    const int jobsBefore = JobCount();
    try {
        // Called directly, without the dialog that the other tests answer, so that a name other
        // than the test queue's can be given. One page with nothing drawn is enough, as the
        // printer's name is what must fail.
        reports::PrintJob::Send(document, QStringLiteral("NoSuchQueue"), {});
        FAIL() << "a job for a printer that is not there was taken";
    } catch (const core::Exception& e) {
        // Only the opening is compared, which leaves the reason after the colon free to vary.
        EXPECT_TRUE(e.Message().startsWith(
            Fa("چاپگر «") + reports::ValueText::Isolated(QStringLiteral("NoSuchQueue")) +
            Fa("» گزارش را نپذيرفت: ")))
            << e.Message().toStdString();
    }
    // The failing path is held to the same end state as a cancel: no job queued and the temporary
    // folder empty.
    EXPECT_EQ(JobCount(), jobsBefore);
    EXPECT_TRUE(QDir(temp()).isEmpty());
}

} // namespace
