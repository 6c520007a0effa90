// Printing through a real print system: Debian's CUPS scheduler, started for the tests with a
// queue of their own (tests/reports/cups-server, a CTest fixture), takes the default report
// from the output-options dialog's printer choice; the job it keeps is read back.
#include "core/Exception.h"
#include "data/DefaultSchema.h"
#include "db/TTable.h"
#include "db/files/TableFileSchema.h"
#include "reports/PdfProbe.h"
#include "reports/PrintJob.h"
#include "reports/PrintLoop.h"
#include "reports/PrintRun.h"
#include "reports/ReportFixture.h"
#include "reports/TRvOutputDialog.h"
#include "reports/TRvProject.h"
#include "reports/TRvTableConnection.h"
#include "reports/ValueText.h"
#include "support/RecordingDialogService.h"
#include "support/TableFixture.h"
#include "support/TempFolder.h"
#include "vcl/TApplication.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrintEngine>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using reports::TReportDest;
using reportstest::Fa;
using reportstest::PdfProbe;

const QString kCups = QStringLiteral(UNITSEL_CUPS_DIR);
const QString kQueue = QStringLiteral("UnitselTest");
const QString kDuplexQueue = QStringLiteral("UnitselDuplex"); // prints on both sides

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

    // The jobs of the queue not yet done: waiting, held, printing.
    static int WaitingCount() {
        QProcess lpstat;
        lpstat.start(
            QStringLiteral("lpstat"),
            {QStringLiteral("-W"), QStringLiteral("not-completed"), QStringLiteral("-o"), kQueue});
        lpstat.waitForFinished(10000);
        return static_cast<int>(QString::fromUtf8(lpstat.readAllStandardOutput())
                                    .split(u'\n', Qt::SkipEmptyParts)
                                    .size());
    }

    // Runs one of the print system's administration commands on the tests' queue.
    static void Admin(const QString& command, const QStringList& arguments = {}) {
        const QString program = QStandardPaths::findExecutable(
            command,
            {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin"), QStringLiteral("/sbin")});
        ASSERT_FALSE(program.isEmpty()) << command.toStdString();
        QProcess admin;
        admin.start(program, arguments);
        ASSERT_TRUE(admin.waitForFinished(10000));
        ASSERT_EQ(admin.exitCode(), 0) << admin.readAllStandardError().toStdString();
    }

    // Students with a sheet each: Name1 on the first.
    void AddSheets(int count) {
        QList<QList<db::Value>> rows;
        for (int student = 1; student <= count; ++student) {
            rows.append({9512000 + student, Fa("مريم"), QStringLiteral("Name%1").arg(student),
                         1234567, 1398, Fa("رياضي عمومي"), 3});
        }
        testsupport::TableFixture::Insert(folder.File(QStringLiteral("show.db")),
                                          QStringLiteral("show"), rows);
    }

    // The student on each sheet of a job, by the number in its name.
    static std::vector<int> SheetsOf(const QString& job) {
        std::vector<int> sheets;
        static const QRegularExpression name(QStringLiteral("Name(\\d+)"));
        for (int sheet = 1; sheet <= PdfProbe::Pages(job); ++sheet) {
            const QRegularExpressionMatch match = name.match(PdfProbe::Text(job, sheet));
            sheets.push_back(match.hasMatch() ? match.captured(1).toInt() : 0);
        }
        return sheets;
    }

    // The options the scheduler handed to the printer with a kept job.
    static QString OptionsOf(const QString& job) {
        QFile file(QString(job).replace(QStringLiteral("/job-"), QStringLiteral("/options-")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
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

TEST_F(PrinterJob, TheDuplexAndThePaperGoWithTheJob) {
    ASSERT_TRUE(QFileInfo(kCups + QStringLiteral("/cups.sock")).exists());
    AddStudents();
    dialogs.OnExec = reportstest::AnswerOptions([](reports::TRvOutputDialog& options) {
        options.SetDestination(TReportDest::rdPrinter);
        options.findChild<QComboBox*>(QStringLiteral("PrinterBox"))->setCurrentText(kQueue);
        auto* duplex = options.findChild<QComboBox*>(QStringLiteral("DuplexBox"));
        duplex->setCurrentIndex(duplex->findData(QPrinter::DuplexShortSide));
    });
    const QStringList before = Jobs();
    project.Execute();
    const QString job = NewJob(before);
    ASSERT_FALSE(job.isEmpty());
    const QStringList options = OptionsOf(job).split(u' ', Qt::SkipEmptyParts);
    EXPECT_TRUE(options.contains(QStringLiteral("sides=two-sided-short-edge")))
        << OptionsOf(job).toStdString();
    EXPECT_TRUE(options.contains(QStringLiteral("media=A4")));
    EXPECT_EQ(PdfProbe::Pages(job), 2);
}

TEST_F(PrinterJob, ACancelAtAnyStepLeavesNothingPrinted) {
    ASSERT_TRUE(QFileInfo(kCups + QStringLiteral("/cups.sock")).exists());
    // A sheet a student: enough sheets that the making of them is seen in the status window.
    AddSheets(300);
    const struct {
        const char* step;
        int jobs; // in the queue's list afterwards
    } cases[] = {
        {"چيدن صفحه", 0},
        {"ساختن برگ", 0},
        // The job is in the queue by then: it is cancelled there, before any sheet is printed.
        {"فرستادن به چاپگر", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        dialogs.Clear();
        dialogs.OnExec = reportstest::ChoosePrinter(kQueue);
        const int jobsBefore = JobCount();
        const QStringList keptBefore = Jobs();
        reportstest::StatusCancel cancel(Fa(c.step));
        project.Execute();

        ASSERT_FALSE(cancel.PressedAt().isEmpty()) << "the step was never shown";
        EXPECT_EQ(cancel.LastSeen(), Fa("در حال انصراف…"));
        EXPECT_EQ(JobCount(), jobsBefore + c.jobs);
        EXPECT_EQ(WaitingCount(), 0);
        EXPECT_EQ(Jobs(), keptBefore) << "a sheet reached the printer";
        EXPECT_TRUE(QDir(temp()).isEmpty());
        EXPECT_TRUE(reportstest::PdfFiles(folder).isEmpty());
        EXPECT_TRUE(dialogs.Boxes().empty());
    }
}

// Drives the print dialog as the operator does: the choices made in its own boxes, then OK.
// duplex: the object name of the dialog's button for the sides chosen.
void Choose(QPrintDialog& dialog, const char* pages, int pageSet, bool reverse, int copies,
            bool collate, const char* duplex) {
    // The dialog offers both sides only for a printer whose driver prints on both.
    if (qstrcmp(duplex, "noDuplex") != 0)
        dialog.findChild<QComboBox*>(QStringLiteral("printers"))->setCurrentText(kDuplexQueue);
    auto* sides = dialog.findChild<QRadioButton*>(QString::fromLatin1(duplex));
    ASSERT_NE(sides, nullptr) << duplex;
    EXPECT_TRUE(sides->isEnabled()) << duplex;
    sides->setChecked(true);
    if (*pages != '\0') {
        dialog.findChild<QRadioButton*>(QStringLiteral("pagesRadioButton"))->setChecked(true);
        dialog.findChild<QLineEdit*>(QStringLiteral("pagesLineEdit"))
            ->setText(QString::fromLatin1(pages));
    }
    dialog.findChild<QComboBox*>(QStringLiteral("pageSetCombo"))->setCurrentIndex(pageSet);
    dialog.findChild<QCheckBox*>(QStringLiteral("reverse"))->setChecked(reverse);
    dialog.findChild<QSpinBox*>(QStringLiteral("copies"))->setValue(copies);
    dialog.findChild<QCheckBox*>(QStringLiteral("collate"))->setChecked(collate);
    dialog.accept();
}

TEST_F(PrinterJob, ThePreviewPrintsEveryChoiceOfThePrintDialog) {
    ASSERT_TRUE(QFileInfo(kCups + QStringLiteral("/cups.sock")).exists());
    AddSheets(6);
    constexpr int All = 0, Odd = 1, Even = 2; // the dialog's page sets, in its order
    // The dialog's button for the sides, and the print system's option that goes with the job.
    const struct Sides {
        const char* button;
        const char* option;
    } one{"noDuplex", "one-sided"}, longEdge{"duplexLong", "two-sided-long-edge"},
        shortEdge{"duplexShort", "two-sided-short-edge"};
    const struct {
        const char* name;
        const char* pages;
        int pageSet;
        bool reverse;
        int copies;
        bool collate;
        Sides sides;
        std::vector<int> sheets; // the page on each sheet of the job; 0: a blank one
    } cases[] = {
        {"a list of pages", "2,5", All, false, 1, true, one, {2, 5}},
        {"odd pages of a range, the last first", "1-4", Odd, true, 1, true, one, {3, 1}},
        {"even pages from an even page", "2-5", Even, false, 1, true, one, {2, 4}},
        {"odd pages from an even page", "2-6", Odd, false, 1, true, one, {3, 5}},
        {"copies uncollated", "5-6", All, false, 2, false, one, {5, 5, 6, 6}},
        {"copies collated, the last first", "5-6", All, true, 2, true, one, {6, 5, 6, 5}},
        // Each collated copy of an odd count of pages printed on both sides starts a sheet.
        {"two copies on both sides", "1-3", All, false, 2, true, longEdge, {1, 2, 3, 0, 1, 2, 3}},
        {"both sides, the short edge", "2-3", All, false, 1, true, shortEdge, {2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.Clear();
        QStringList boxes;
        bool statusSeen = false;
        dialogs.OnExec = reportstest::RecordingBoxes(
            [&](QDialog& dialog) {
                if (qobject_cast<reports::TRvOutputDialog*>(&dialog) != nullptr) {
                    return int(QDialog::Accepted); // the preview is preselected
                }
                if (auto* print = qobject_cast<QPrintDialog*>(&dialog)) {
                    Choose(*print, c.pages, c.pageSet, c.reverse, c.copies, c.collate,
                           c.sides.button);
                    return print->result();
                }
                if (dialog.objectName() == u"RvPreview") {
                    QTimer::singleShot(0, [&] {
                        for (QWidget* window : QApplication::topLevelWidgets()) {
                            statusSeen = statusSeen || (window->objectName() == u"RvStatusWindow" &&
                                                        window->isVisible());
                        }
                    });
                    QTest::mouseClick(dialog.findChild<QWidget*>(QStringLiteral("PrintButton")),
                                      Qt::LeftButton);
                    return int(QDialog::Accepted);
                }
                return int(QDialog::Rejected);
            },
            boxes);
        const QStringList before = Jobs();
        project.Execute();

        EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
        EXPECT_TRUE(statusSeen) << "no status window while the job was made";
        const QString job = NewJob(before);
        ASSERT_FALSE(job.isEmpty()) << "no job reached the queue";
        EXPECT_EQ(SheetsOf(job), c.sheets);
        // The report's paper and the sides chosen go with the job, as from the options dialog.
        const QStringList options = OptionsOf(job).split(u' ', Qt::SkipEmptyParts);
        EXPECT_TRUE(options.contains(QStringLiteral("media=A4"))) << OptionsOf(job).toStdString();
        EXPECT_TRUE(options.contains(QStringLiteral("sides=") + QLatin1String(c.sides.option)))
            << OptionsOf(job).toStdString();
        EXPECT_TRUE(QDir(temp()).isEmpty()) << "the job's file is left behind";
    }
}

// The dialog hands a page choice over in one of two ways, by Qt's release: as the printer's own
// page range (Qt 6.4) or as the print system's options with the printer set to every page (Qt
// 6.8). Each CI host drives only its own dialog, so the other way is set up here by hand.
TEST_F(PrinterJob, ThePageChoiceIsReadFromEitherWayTheDialogHandsItOver) {
    ASSERT_TRUE(QFileInfo(kCups + QStringLiteral("/cups.sock")).exists());
    const struct {
        const char* name;
        const char* printerRange; // the printer's own page range; empty: every page
        QStringList cups;         // the print system's options, name and value
        std::vector<int> pages;   // the report's pages (1-based) printed of six
    } cases[] = {
        {"a list as the printer's range", "2,5", {"page-ranges", "2,5"}, {2, 5}},
        {"a list left to the print system", "", {"page-ranges", "2,5"}, {2, 5}},
        // From an even first page of its own range the dialog swaps odd and even.
        {"odd pages of the printer's range", "2-6", {"page-set", "even"}, {3, 5}},
        {"odd pages of a range left to the print system",
         "",
         {"page-ranges", "2-6", "page-set", "odd"},
         {3, 5}},
        {"even pages of the whole report", "", {"page-set", "even"}, {2, 4, 6}},
        {"no choice", "", {}, {1, 2, 3, 4, 5, 6}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QPrinter printer(QPrinterInfo::printerInfo(kQueue), QPrinter::HighResolution);
        ASSERT_NE(printer.printEngine(), nullptr);
        if (*c.printerRange != '\0') {
            const QPageRanges ranges = QPageRanges::fromString(QString::fromLatin1(c.printerRange));
            printer.setPrintRange(QPrinter::PageRange);
            printer.setPageRanges(ranges);
        }
        printer.printEngine()->setProperty(QPrintEngine::PrintEnginePropertyKey(0xfe00), c.cups);
        std::vector<int> pages;
        for (const int page : reports::PrintLoop::Pages(6, reports::PrintRun::OptionsOf(printer))) {
            pages.push_back(page + 1);
        }
        EXPECT_EQ(pages, c.pages);
    }
}

TEST_F(PrinterJob, AChoiceOfNoPageIsToldAndNothingIsPrinted) {
    ASSERT_TRUE(QFileInfo(kCups + QStringLiteral("/cups.sock")).exists());
    AddStudents(); // two pages
    const QString told =
        Fa("صفحه‌هاي برگزيده هيچ صفحه‌اي از گزارش را در بر "
           "ندارند (گزارش ۲ صفحه دارد)؛ چيزي چاپ نشد.");
    const struct {
        const char* name;
        std::function<int(QDialog&)> answer;
    } cases[] = {
        {"the options dialog, pages 5 to 9",
         reportstest::AnswerOptions([](reports::TRvOutputDialog& options) {
             options.SetDestination(TReportDest::rdPrinter);
             options.findChild<QRadioButton*>(QStringLiteral("RangeButton"))->setChecked(true);
             options.findChild<QSpinBox*>(QStringLiteral("FromPageBox"))->setValue(5);
             options.findChild<QSpinBox*>(QStringLiteral("ToPageBox"))->setValue(9);
         })},
        {"the preview, even pages of page 1",
         [](QDialog& dialog) {
             if (auto* print = qobject_cast<QPrintDialog*>(&dialog)) {
                 Choose(*print, "1", 2, false, 1, true, "noDuplex");
                 return print->result();
             }
             if (dialog.objectName() == u"RvPreview") {
                 QTest::mouseClick(dialog.findChild<QWidget*>(QStringLiteral("PrintButton")),
                                   Qt::LeftButton);
             }
             return int(QDialog::Accepted);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.Clear();
        QStringList boxes;
        dialogs.OnExec = reportstest::RecordingBoxes(c.answer, boxes);
        const int jobsBefore = JobCount();
        project.Execute();
        EXPECT_EQ(boxes, QStringList{told});
        EXPECT_EQ(JobCount(), jobsBefore);
        EXPECT_TRUE(QDir(temp()).isEmpty());
        EXPECT_TRUE(dialogs.Boxes().empty());
    }
}

TEST_F(PrinterJob, ThePrintSystemsFailuresAreToldInTheOperatorsWords) {
    ASSERT_TRUE(QFileInfo(kCups + QStringLiteral("/cups.sock")).exists());
    AddStudents();
    const QString queue = reports::ValueText::Isolated(kQueue);
    const QByteArray server = qgetenv("CUPS_SERVER");
    // Each fault comes between the options dialog and its OK, and is undone after the run.
    const struct {
        const char* name;
        std::function<void()> fault;
        std::function<void()> undo;
        QString told;
    } cases[] = {
        {"the print system is gone",
         [] { qputenv("CUPS_SERVER", (kCups + QStringLiteral("/gone.sock")).toUtf8()); },
         [&] { qputenv("CUPS_SERVER", server); },
         Fa("سامانه‌ي چاپ در دسترس نيست؛ گزارش به چاپگر «") +
             queue + Fa("» فرستاده نشد.")},
        {"the printer refuses jobs",
         [] {
             Admin(QStringLiteral("cupsreject"),
                   {QStringLiteral("-r"), QStringLiteral("closed for repair"), kQueue});
         },
         [] { Admin(QStringLiteral("cupsaccept"), {kQueue}); },
         Fa("چاپگر «") + queue + Fa("» کار چاپي نمي‌پذيرد (") +
             reports::ValueText::Isolated(QStringLiteral("closed for repair")) +
             Fa(")؛ گزارش چاپ نشد.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.Clear();
        QStringList boxes;
        dialogs.OnExec = reportstest::RecordingBoxes(
            reportstest::AnswerOptions([&](reports::TRvOutputDialog& options) {
                options.SetDestination(TReportDest::rdPrinter);
                options.findChild<QComboBox*>(QStringLiteral("PrinterBox"))->setCurrentText(kQueue);
                c.fault();
            }),
            boxes);
        const int jobsBefore = JobCount();
        project.Execute();
        c.undo();
        EXPECT_EQ(boxes, QStringList{c.told});
        EXPECT_EQ(JobCount(), jobsBefore);
        EXPECT_TRUE(QDir(temp()).isEmpty());
        EXPECT_TRUE(dialogs.Boxes().empty()) << "the program's box, not the engine's";
    }
}

TEST_F(PrinterJob, AJobForAPausedPrinterIsToldToWaitInItsQueue) {
    ASSERT_TRUE(QFileInfo(kCups + QStringLiteral("/cups.sock")).exists());
    AddStudents();
    QStringList boxes;
    dialogs.OnExec = reportstest::RecordingBoxes(reportstest::ChoosePrinter(kQueue), boxes);
    Admin(QStringLiteral("cupsdisable"), {kQueue});
    const QStringList before = Jobs();
    const int waitingBefore = WaitingCount();
    project.Execute();
    EXPECT_EQ(
        boxes,
        QStringList{Fa("چاپگر «") + reports::ValueText::Isolated(kQueue) +
                    Fa("» متوقف است: گزارش در صف آن ماند و تا "
                       "چاپگر دوباره به کار نيفتد چاپ نمي‌شود.")});
    EXPECT_EQ(WaitingCount(), waitingBefore + 1);
    EXPECT_EQ(Jobs(), before);
    // Started again, the printer prints it.
    Admin(QStringLiteral("cupsenable"), {kQueue});
    const QString job = NewJob(before);
    ASSERT_FALSE(job.isEmpty());
    EXPECT_EQ(PdfProbe::Pages(job), 2);
}

TEST_F(PrinterJob, AJobForAPrinterThatIsNotThereIsRefused) {
    ASSERT_TRUE(QFileInfo(kCups + QStringLiteral("/cups.sock")).exists());
    reports::ReportDocument document;
    document.title = QStringLiteral("Units");
    document.pageSize = QSizeF(100.0, 100.0);
    document.fonts.append(reports::FontSpec{{QStringLiteral("DejaVu Sans")}, 12.0});
    document.pages.resize(1);
    const int jobsBefore = JobCount();
    try {
        reports::PrintJob::Send(document, QStringLiteral("NoSuchQueue"), {});
        FAIL() << "a job for a printer that is not there was taken";
    } catch (const core::Exception& e) {
        EXPECT_EQ(e.Message(),
                  Fa("چاپگر «") + reports::ValueText::Isolated(QStringLiteral("NoSuchQueue")) +
                      Fa("» در سامانه‌ي چاپ نيست؛ گزارش چاپ نشد."));
    }
    EXPECT_EQ(JobCount(), jobsBefore);
    EXPECT_TRUE(QDir(temp()).isEmpty());
}

} // namespace
