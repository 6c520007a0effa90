#include "report/Unit5.h"
#include "reports/PdfProbe.h"
#include "reports/ReportFixture.h"
#include "reports/TRvOutputDialog.h"
#include "reports/ValueText.h"
#include "support/RecordingDialogService.h"
#include "support/TableFixture.h"
#include "support/TempFolder.h"
#include "vcl/TApplication.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using db::Value;
using reports::TReportDest;
using reportstest::PdfProbe;
using testsupport::TableFixture;
using Rows = QList<QList<Value>>;
using Box = vcl::DialogService::Box;

using reportstest::Fa;

const QString IncompleteMessage = QStringLiteral("! لطفا اطلاعات را کامل کنيد");
const QString NoSuchStudent = QStringLiteral("! دانشجويي با اين نام و نام خانوادگي پيدا نشد");

// Stands in for the program's main window, which back shows.
class MainWindow : public vcl::TForm {
public:
    MainWindow() : vcl::TForm(vcl::TFormProps(QStringLiteral("Form1")).Bounds(10, 10, 300, 200)) {
        Button1 = new vcl::TButton(this, vcl::TControlProps(QStringLiteral("Button1"))
                                             .Caption(QStringLiteral("ثبت"))
                                             .Bounds(8, 8, 80, 26));
        Button1->OnClick = [this](vcl::TObject*) { ++commands; };
    }
    vcl::TButton* Button1 = nullptr; // one of the main window's commands
    int commands = 0;
};

// A click as the window system delivers it, to the window under the widget: what the operator's
// mouse does, so that a modal window keeps it away from the windows it blocks.
void ClickOnScreen(QWidget* widget) {
    QWidget* top = widget->window();
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {},
                      widget->mapTo(top, widget->rect().center()));
}

// A run of the program with the main window and the report window over fresh tables and a copy
// of the default report project; every box and modal dialog goes to the test.
class ReportWindow : public testing::Test {
protected:
    ReportWindow() {
        TableFixture::CreateDefaultTables();
        reportstest::CopyDefaultProject(folder);
        TableFixture::Insert(QStringLiteral("stdata.db"), QStringLiteral("stdata"),
                             {{9512001, Fa("مريم"), Fa("احمدي"), 1398, 1234567},
                              {9512002, Fa("علي"), Fa("رضايي"), 1399, 7654321}});
        TableFixture::Insert(QStringLiteral("bdata.db"), QStringLiteral("bdata"),
                             {{11, Fa("رياضي عمومي"), 3},
                              {12, Fa("فيزيک پايه"), 4},
                              {13, Fa("زبان فارسي"), 2},
                              {14, Fa("آمار"), 3}});
        TableFixture::Insert(QStringLiteral("vahed.db"), QStringLiteral("vahed"),
                             {{9512001, 11}, {9512002, 14}, {9512001, 12}, {9512001, 13}});
    }
    ~ReportWindow() override { StopProgram(); }

    QString ProjectFile() const { return folder.File(QStringLiteral("rav1.rav")); }

    // Makes the two windows as start-up does, the report window's tables opened as it is made.
    void StartProgram() {
        application = std::make_unique<vcl::TApplication>();
        application->UseDialogs(dialogs);
        application->CreateForm(mainWindow);
        application->CreateForm(Form5);
        Form5->RvProject1->SetProjectFile(ProjectFile());
        Form5->Show();
    }
    void StopProgram() { application.reset(); }

    // The operator names a student and presses confirm.
    void Confirm(const QString& last, const QString& first) {
        Form5->ComboBox1->SetText(last);
        Form5->ComboBox2->SetText(first);
        Form5->Button2->click();
    }

    // Answers the output-options dialog with the file destination and this file.
    void ChooseFile(const QString& pdf) { dialogs.OnExec = reportstest::ChooseFile(pdf); }

    QStringList PdfFiles() const { return reportstest::PdfFiles(folder); }
    static Rows ReportTable() {
        return TableFixture::Query(QStringLiteral("show.db"),
                                   QStringLiteral("SELECT code, bname FROM show ORDER BY rowid"));
    }
    // Back ran: the report window hidden, the main window shown.
    bool WentBack() const { return !Form5->isVisible() && mainWindow->isVisible(); }

    testsupport::TempFolder folder;
    testsupport::RecordingDialogService dialogs;
    std::unique_ptr<vcl::TApplication> application;
    MainWindow* mainWindow = nullptr;
};

TEST_F(ReportWindow, BackHidesTheWindowShowsTheMainWindowAndClearsNothing) {
    StartProgram();
    Form5->ComboBox1->AddItem(Fa("احمدي"));
    Form5->ComboBox1->SetText(Fa("احمدي"));
    Form5->ComboBox2->SetText(Fa("مريم"));
    Form5->Button1->click();
    EXPECT_TRUE(WentBack());
    EXPECT_EQ(Form5->ComboBox1->Items(), QStringList{Fa("احمدي")});
    EXPECT_EQ(Form5->ComboBox2->Text(), Fa("مريم"));
    EXPECT_TRUE(dialogs.Boxes().empty());
}

TEST_F(ReportWindow, TheFileDestinationWritesTheReportOfTheNamedStudentOnly) {
    StartProgram();
    const struct {
        const char *last, *first, *pdf;
        QStringList present, absent;
        const char* total;
    } cases[] = {
        {"احمدي",
         "مريم",
         "first.pdf",
         {Fa("مريم احمدي"), Fa("رياضي عمومي"), Fa("فيزيک پايه"), Fa("زبان فارسي")},
         {Fa("رضايي"), Fa("آمار")},
         "9"},
        // The report of the first student is not in the second one's.
        {"رضايي",
         "علي",
         "second.pdf",
         {Fa("علي رضايي"), Fa("آمار")},
         {Fa("احمدي"), Fa("رياضي عمومي")},
         "3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pdf);
        dialogs.Clear();
        Form5->Show();
        const QString pdf = folder.File(QString::fromLatin1(c.pdf));
        ChooseFile(pdf);
        Confirm(Fa(c.last), Fa(c.first));

        EXPECT_EQ(dialogs.Dialogs(), QStringList{QStringLiteral("خروجي گزارش")});
        EXPECT_TRUE(dialogs.Boxes().empty()) << dialogs.Texts().join(u'\n').toStdString();
        EXPECT_TRUE(WentBack());
        ASSERT_EQ(PdfProbe::Pages(pdf), 1);
        const QString text = PdfProbe::Text(pdf);
        for (const QString& expected : c.present)
            EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n"
                                                 << text.toStdString();
        for (const QString& unexpected : c.absent)
            EXPECT_FALSE(text.contains(unexpected)) << unexpected.toStdString();
        // The total of the student's units, on a line of its own, in Persian digits.
        EXPECT_TRUE(PdfProbe::Lines(pdf).contains(
            reports::ValueText::PersianDigits(QString::fromLatin1(c.total))))
            << text.toStdString();
    }
}

TEST_F(ReportWindow, AnEmptyNameGivesOneMessageThenTheReportOfWhatTheTableHolds) {
    StartProgram();
    const Rows earlier = {{9512002, Fa("آمار")}};
    const struct {
        const char16_t *last, *first;
    } cases[] = {
        {u"", u""},
        {u"احمدي", u""},
        {u"", u"مريم"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.last).toStdString() + "|" +
                     QString::fromUtf16(c.first).toStdString());
        TableFixture::Exec(QStringLiteral("show.db"), QStringLiteral("DELETE FROM show"));
        TableFixture::Insert(QStringLiteral("show.db"), QStringLiteral("show"),
                             {{9512002, Fa("علي"), Fa("رضايي"), 7654321, 1399, Fa("آمار"), 3}});
        dialogs.Clear();
        dialogs.OnExec = [](QDialog&) { return int(QDialog::Rejected); };
        Form5->Show();
        mainWindow->hide();

        Confirm(QString::fromUtf16(c.last), QString::fromUtf16(c.first));

        EXPECT_EQ(dialogs.Texts(), QStringList{IncompleteMessage});
        EXPECT_EQ(dialogs.Boxes()[0].kind, Box::Message);
        EXPECT_EQ(ReportTable(), earlier);
        EXPECT_EQ(dialogs.Dialogs(), QStringList{QStringLiteral("خروجي گزارش")});
        // Cancelled: nothing written, and back all the same.
        EXPECT_TRUE(PdfFiles().isEmpty());
        EXPECT_TRUE(WentBack());
    }
}

// Names that no student bears make no report, as a blank sheet would pass for one: the unit
// selection window's message, the report table as it was, and the window open with the names for
// the operator to put right.
TEST_F(ReportWindow, AStudentThatNoRowNamesIsToldAndGetsNoReport) {
    StartProgram();
    const Rows earlier = {{9512002, Fa("آمار")}};
    const struct {
        const char16_t *last, *first;
    } cases[] = {
        {u"احمدي", u"علي"},   // each name is someone's, but not the two together
        {u"احمدي ", u"مريم"}, // a blank more is another name
        {u" ", u" "},         // blanks are text, and no one's name
    };
    for (const auto& c : cases) {
        const QString last = QString::fromUtf16(c.last), first = QString::fromUtf16(c.first);
        SCOPED_TRACE((last + u'|' + first).toStdString());
        TableFixture::Exec(QStringLiteral("show.db"), QStringLiteral("DELETE FROM show"));
        TableFixture::Insert(QStringLiteral("show.db"), QStringLiteral("show"),
                             {{9512002, Fa("علي"), Fa("رضايي"), 7654321, 1399, Fa("آمار"), 3}});
        dialogs.Clear();
        ChooseFile(folder.File(QStringLiteral("unknown.pdf")));
        Form5->Show();
        mainWindow->hide();

        Confirm(last, first);

        EXPECT_EQ(dialogs.Texts(), QStringList{NoSuchStudent});
        EXPECT_EQ(dialogs.Boxes()[0].kind, Box::Message);
        EXPECT_TRUE(dialogs.Dialogs().isEmpty());
        EXPECT_TRUE(PdfFiles().isEmpty());
        EXPECT_EQ(ReportTable(), earlier);
        EXPECT_TRUE(Form5->isVisible());
        EXPECT_FALSE(mainWindow->isVisible());
        EXPECT_EQ(Form5->ComboBox1->Text(), last);
        EXPECT_EQ(Form5->ComboBox2->Text(), first);
    }
    // Put right, the same window makes the report.
    dialogs.Clear();
    const QString pdf = folder.File(QStringLiteral("known.pdf"));
    ChooseFile(pdf);
    Confirm(Fa("احمدي"), Fa("مريم"));
    EXPECT_TRUE(dialogs.Boxes().empty());
    EXPECT_EQ(PdfProbe::Pages(pdf), 1);
    EXPECT_TRUE(WentBack());
}

// A run of many pages: the status window stands on the screen, modal, with the page being made;
// a click on the main window's command meanwhile runs no handler, before or after the run ends;
// its cancel stops the run and nothing is written.
TEST_F(ReportWindow, DuringARunOnlyTheStatusWindowTakesInputAndItsCancelWritesNothing) {
    // 4000 rows, 40 for each of 100 students: 200 pages.
    TableFixture::Exec(
        QStringLiteral("show.db"),
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM "
                       "n WHERE i < 3999) INSERT INTO show SELECT 9512001 + i / 40, "
                       "'مريم', 'احمدي', 1234567, 1398, 'رياضي عمومي', 3 FROM n"));
    StartProgram();
    mainWindow->Show();
    Form5->Show();
    ClickOnScreen(mainWindow->Button1);
    ASSERT_EQ(mainWindow->commands, 1); // the click reaches the command outside a run

    const QString pdf = folder.File(QStringLiteral("report.pdf"));
    QStringList seen;
    dialogs.OnExec = [&](QDialog& dialog) {
        auto* options = qobject_cast<reports::TRvOutputDialog*>(&dialog);
        if (options == nullptr)
            return int(QDialog::Rejected);
        options->SetDestination(TReportDest::rdFile);
        options->SetFileName(pdf);
        // Once the status window is up, and again once the run is well under way.
        QTimer::singleShot(0, [&] {
            QWidget* status = nullptr;
            for (QWidget* window : QApplication::topLevelWidgets())
                if (window->objectName() == u"RvStatusWindow" && window->isVisible())
                    status = window;
            ASSERT_NE(status, nullptr);
            EXPECT_EQ(status->windowModality(), Qt::ApplicationModal);
            EXPECT_EQ(status->windowTitle(), Fa("وضعيت گزارش"));
            seen << status->findChild<QLabel*>(QStringLiteral("StatusLabel"))->text();
            ClickOnScreen(mainWindow->Button1);
            QTimer::singleShot(30, [&seen, status, this] {
                EXPECT_TRUE(status->windowHandle()->isExposed()); // on the screen
                seen << status->findChild<QLabel*>(QStringLiteral("StatusLabel"))->text();
                ClickOnScreen(mainWindow->Button1);
                ClickOnScreen(status->findChild<QPushButton*>(QStringLiteral("CancelButton")));
            });
        });
        return int(QDialog::Accepted);
    };
    Confirm(QString(), QString()); // no name: the run reads what the report table holds

    ASSERT_EQ(seen.size(), 2);
    EXPECT_TRUE(seen[1].startsWith(Fa("چيدن صفحه‌ي")) ||
                seen[1].startsWith(Fa("نوشتن صفحه‌ي")))
        << seen[1].toStdString();
    EXPECT_EQ(mainWindow->commands, 1); // neither click ran the command, not even afterwards
    EXPECT_TRUE(PdfFiles().isEmpty());
    EXPECT_TRUE(
        QDir(folder.Path()).entryList(QDir::Files | QDir::Hidden).filter(u"report").isEmpty());
    EXPECT_TRUE(WentBack()); // cancelled: back all the same
    ClickOnScreen(mainWindow->Button1);
    EXPECT_EQ(mainWindow->commands, 2);
}

// A file-size limit of the process: the engine's writes of the report table fail with EFBIG,
// which SQLite reports as an I/O error, a failure other than a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, SIG_IGN); // the write fails with EFBIG instead of ending the process
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &saved_); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
};

TEST_F(ReportWindow, AFailedWriteOfTheRowsTellsItsOwnReasonAndTheSameConfirmWorksLater) {
    StartProgram();
    const Rows before = ReportTable();
    const QString pdf = folder.File(QStringLiteral("report.pdf"));
    ChooseFile(pdf);
    {
        const FileSizeLimit full(0);
        Confirm(Fa("احمدي"), Fa("مريم"));
    }
    ASSERT_EQ(dialogs.Boxes().size(), 1u);
    const QString text = dialogs.Boxes()[0].text;
    EXPECT_EQ(dialogs.Boxes()[0].kind, Box::Error);
    EXPECT_TRUE(text.contains(QStringLiteral("The table file could not be read or written.")))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("no transaction is active"))) << text.toStdString();
    EXPECT_TRUE(dialogs.Dialogs().isEmpty()) << "no report run";
    EXPECT_EQ(ReportTable(), before) << "nothing stored";
    EXPECT_TRUE(Form5->isVisible());

    // Once there is room, the same confirm stores the rows and makes the report.
    dialogs.Clear();
    Form5->Button2->click();
    EXPECT_TRUE(dialogs.Boxes().empty()) << dialogs.Texts().join(u'\n').toStdString();
    EXPECT_EQ(ReportTable().size(), 3);
    EXPECT_EQ(PdfProbe::Pages(pdf), 1);
}

// Set in the run of a test on a small disk of its own: the folder where that disk is mounted.
constexpr char SmallDiskVariable[] = "UNITSEL_SMALL_DISK";

// Runs the current test again in a user and mount namespace of its own, with a small tmpfs
// mounted on a folder and named in SmallDiskVariable: a disk that really fills, for an ordinary
// user as for root, and that no other program on the machine sees.
void RunOnSmallDisk(const QString& mountPoint) {
    ASSERT_TRUE(QDir().mkpath(mountPoint));
    // Some machines refuse an ordinary user such a namespace (a chroot, a container, a kernel
    // setting): the test cannot make its disk there, which says nothing of the program.
    QProcess probe;
    probe.setProcessChannelMode(QProcess::MergedChannels);
    probe.start(QStringLiteral("unshare"),
                {QStringLiteral("--user"), QStringLiteral("--map-root-user"),
                 QStringLiteral("--mount"), QStringLiteral("sh"), QStringLiteral("-c"),
                 QStringLiteral("mount -t tmpfs -o size=256k none \"$1\""), QStringLiteral("sh"),
                 mountPoint});
    if (!probe.waitForFinished(60000) || probe.exitStatus() != QProcess::NormalExit ||
        probe.exitCode() != 0)
        GTEST_SKIP() << "this machine refuses an unprivileged user and mount namespace, which "
                        "the test needs for a small disk of its own ("
                     << (probe.error() == QProcess::FailedToStart
                             ? probe.errorString().toStdString()
                             : QString::fromUtf8(probe.readAll()).trimmed().toStdString())
                     << ")";
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(SmallDiskVariable), mountPoint);
    run.setProcessEnvironment(environment);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QStringLiteral("unshare"),
              {QStringLiteral("--user"), QStringLiteral("--map-root-user"),
               QStringLiteral("--mount"), QStringLiteral("sh"), QStringLiteral("-c"),
               QStringLiteral("mount -t tmpfs -o size=256k none \"$1\" && exec \"$0\" \"$2\""),
               QCoreApplication::applicationFilePath(), mountPoint,
               QStringLiteral("--gtest_filter=%1.%2")
                   .arg(QString::fromLatin1(test->test_suite_name()),
                        QString::fromLatin1(test->name()))});
    ASSERT_TRUE(run.waitForFinished(120000)) << run.errorString().toStdString();
    const QString output = QString::fromUtf8(run.readAll());
    // The filter found the test: a run of no test passes too.
    EXPECT_TRUE(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0 &&
                output.contains(u"[  PASSED  ] 1 test."))
        << output.toStdString();
}

// Writes a file until the disk has no byte left; the file's size.
qint64 FillDisk(const QString& file) {
    const int fd = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return -1;
    qint64 size = 0;
    const QByteArray block(4096, 'x');
    // Whole blocks first, then the last bytes of a block that the disk only partly gives.
    for (const qsizetype chunk : {block.size(), qsizetype(1)}) {
        ssize_t wrote = 0;
        while ((wrote = ::write(fd, block.constData(), size_t(chunk))) > 0)
            size += wrote;
        if (errno != ENOSPC) {
            size = -1;
            break;
        }
    }
    ::close(fd);
    return size;
}

// The report table on a disk that is really full: the box tells so, nothing is stored, and the
// window stays as the operator left it; the same confirm stores the rows once there is room.
TEST_F(ReportWindow, AFullDiskStopsTheRowsAndTheSameConfirmStoresThemOnceThereIsRoom) {
    const QString disk = qEnvironmentVariable(SmallDiskVariable);
    if (disk.isEmpty()) {
        RunOnSmallDisk(folder.File(QStringLiteral("disk")));
        return;
    }
    // The tables on the small disk, the report table holding an earlier report's row; the report
    // project and its output stay off it.
    const Rows earlier = {{9512002, Fa("آمار")}};
    TableFixture::Insert(QStringLiteral("show.db"), QStringLiteral("show"),
                         {{9512002, Fa("علي"), Fa("رضايي"), 7654321, 1399, Fa("آمار"), 3}});
    for (const char* table : {"stdata.db", "bdata.db", "vahed.db", "show.db"})
        ASSERT_TRUE(QFile::copy(folder.File(QString::fromLatin1(table)),
                                QDir(disk).filePath(QString::fromLatin1(table))));
    ASSERT_TRUE(QDir::setCurrent(disk));
    StartProgram();
    const QString pdf = folder.File(QStringLiteral("report.pdf"));
    ChooseFile(pdf);
    const QString filler = QDir(disk).filePath(QStringLiteral("filler"));
    ASSERT_GT(FillDisk(filler), 0) << std::strerror(errno);

    Confirm(Fa("احمدي"), Fa("مريم"));

    ASSERT_EQ(dialogs.Boxes().size(), 1u) << dialogs.Texts().join(u'\n').toStdString();
    const QString text = dialogs.Boxes()[0].text;
    EXPECT_EQ(dialogs.Boxes()[0].kind, Box::Error);
    EXPECT_TRUE(text.contains(QStringLiteral("The disk is full."))) << text.toStdString();
    EXPECT_TRUE(dialogs.Dialogs().isEmpty()) << "no report run";
    EXPECT_EQ(ReportTable(), earlier) << "nothing stored, nothing emptied";
    EXPECT_TRUE(Form5->isVisible());
    EXPECT_FALSE(mainWindow->isVisible());
    EXPECT_EQ(Form5->ComboBox1->Text(), Fa("احمدي"));
    EXPECT_EQ(Form5->ComboBox2->Text(), Fa("مريم"));

    ASSERT_TRUE(QFile::remove(filler));
    dialogs.Clear();
    Form5->Button2->click();
    EXPECT_TRUE(dialogs.Boxes().empty()) << dialogs.Texts().join(u'\n').toStdString();
    EXPECT_EQ(ReportTable(), (Rows{{9512001, Fa("رياضي عمومي")},
                                   {9512001, Fa("فيزيک پايه")},
                                   {9512001, Fa("زبان فارسي")}}));
    EXPECT_EQ(PdfProbe::Pages(pdf), 1);
    EXPECT_TRUE(WentBack());
}

// A student with no chosen course gets a sheet: the name and the line saying so.
TEST_F(ReportWindow, AStudentWithoutACourseGetsASheetSayingSo) {
    TableFixture::Insert(QStringLiteral("stdata.db"), QStringLiteral("stdata"),
                         {{9512003, Fa("سارا"), Fa("نوري"), 1400, 5550001}});
    StartProgram();
    const QString pdf = folder.File(QStringLiteral("none.pdf"));
    ChooseFile(pdf);
    Confirm(Fa("نوري"), Fa("سارا"));
    ASSERT_EQ(PdfProbe::Pages(pdf), 1);
    const QStringList lines = PdfProbe::Lines(pdf);
    EXPECT_TRUE(lines.contains(Fa("سارا نوري"))) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.contains(Fa("براي اين دانشجو هيچ درسي انتخاب نشده است.")))
        << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.contains(reports::ValueText::PersianDigits(QStringLiteral("9512003"))));
}

TEST_F(ReportWindow, CancellingTheOutputOptionsWritesNothingAndGoesBack) {
    StartProgram();
    dialogs.OnExec = [](QDialog& dialog) {
        // Even with a file named, cancelling produces nothing.
        if (auto* options = qobject_cast<reports::TRvOutputDialog*>(&dialog)) {
            options->SetDestination(TReportDest::rdFile);
            options->SetFileName(QDir::current().filePath(QStringLiteral("report.pdf")));
        }
        return int(QDialog::Rejected);
    };
    Confirm(Fa("احمدي"), Fa("مريم"));
    EXPECT_EQ(dialogs.Dialogs(), QStringList{QStringLiteral("خروجي گزارش")});
    EXPECT_TRUE(dialogs.Boxes().empty());
    EXPECT_TRUE(PdfFiles().isEmpty());
    EXPECT_TRUE(WentBack());
    EXPECT_EQ(ReportTable().size(), 3); // prepared all the same
}

TEST_F(ReportWindow, AMissingProjectFileLeavesTheWindowOpenUntilTheFileIsBack) {
    StartProgram();
    ASSERT_TRUE(QFile::remove(ProjectFile()));
    ChooseFile(folder.File(QStringLiteral("report.pdf")));
    const QString missing =
        QStringLiteral("The following reporting project does not exist:\r\"%1\"")
            .arg(ProjectFile());
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        dialogs.Clear();
        Confirm(Fa("احمدي"), Fa("مريم"));
        // No full stop after the closing quote.
        ASSERT_EQ(dialogs.Boxes().size(), 1u);
        EXPECT_EQ(dialogs.Boxes()[0].kind, Box::Error);
        EXPECT_EQ(dialogs.Boxes()[0].text, missing);
        EXPECT_TRUE(dialogs.Dialogs().isEmpty());
        EXPECT_TRUE(Form5->isVisible());
        EXPECT_FALSE(mainWindow->isVisible());
        EXPECT_EQ(ReportTable(), (Rows{{9512001, Fa("رياضي عمومي")},
                                       {9512001, Fa("فيزيک پايه")},
                                       {9512001, Fa("زبان فارسي")}}));
    }

    reportstest::CopyDefaultProject(folder);
    dialogs.Clear();
    Confirm(Fa("احمدي"), Fa("مريم"));
    EXPECT_TRUE(dialogs.Boxes().empty());
    EXPECT_EQ(PdfFiles(), QStringList{QStringLiteral("report.pdf")});
    EXPECT_TRUE(WentBack());
}

TEST_F(ReportWindow, AnErrorWhileTheRowsArePreparedStopsTheConfirmBeforeTheReport) {
    const struct {
        const char* name;
        const char* courses; // the course table as the program finds it
        QString error;
        Rows left; // in the report table
    } cases[] = {
        {"a field that the course table lacks",
         "CREATE TABLE bdata (code INTEGER, name VARCHAR(60));"
         "INSERT INTO bdata VALUES (11, 'Math'), (12, 'Physics');",
         QStringLiteral("Table2: Field 'vahed' not found."),
         {}},
        {"the second course's units are no number",
         "CREATE TABLE bdata (code INTEGER, name VARCHAR(60), vahed INTEGER);"
         "INSERT INTO bdata VALUES (11, 'Math', 3), (12, 'Physics', 'three');",
         QStringLiteral("Invalid value for field 'bvahed'"),
         {{9512001, u"Math"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TableFixture::Exec(QStringLiteral("bdata.db"),
                           QStringLiteral("DROP TABLE bdata;") + QString::fromLatin1(c.courses));
        StartProgram();
        ChooseFile(folder.File(QStringLiteral("report.pdf")));
        dialogs.Clear();

        Confirm(Fa("احمدي"), Fa("مريم"));

        EXPECT_EQ(dialogs.Texts(), QStringList{c.error});
        EXPECT_TRUE(dialogs.Dialogs().isEmpty());
        EXPECT_TRUE(PdfFiles().isEmpty());
        EXPECT_TRUE(Form5->isVisible());
        EXPECT_FALSE(mainWindow->isVisible());
        EXPECT_EQ(ReportTable(), c.left);
        StopProgram();
    }
}

TEST_F(ReportWindow, TheProjectFileIsReadOncePerRunOfTheProgram) {
    const QString changed = QStringLiteral(
        "<project active=\"Changed\"><report name=\"Changed\">"
        "<data connection=\"RvTableConnection1\"/>"
        "<detail height=\"8\"><text>CHANGED {bname}</text></detail></report></project>");
    const auto runReport = [&](const char* pdf) {
        ChooseFile(folder.File(QString::fromLatin1(pdf)));
        Form5->Show();
        Confirm(Fa("احمدي"), Fa("مريم"));
        return PdfProbe::Text(folder.File(QString::fromLatin1(pdf)));
    };
    StartProgram();
    EXPECT_TRUE(runReport("first.pdf").contains(Fa("گزارش واحد گيري")));
    QFile file(ProjectFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(changed.toUtf8());
    file.close();

    const QString second = runReport("second.pdf");
    EXPECT_TRUE(second.contains(Fa("گزارش واحد گيري"))) << second.toStdString();
    EXPECT_FALSE(second.contains(u"CHANGED"));

    // The next run of the program reads the file as it now is.
    StopProgram();
    StartProgram();
    const QString third = runReport("third.pdf");
    EXPECT_TRUE(third.contains(u"CHANGED")) << third.toStdString();
    EXPECT_TRUE(dialogs.Boxes().empty()) << dialogs.Texts().join(u'\n').toStdString();
}

} // namespace
