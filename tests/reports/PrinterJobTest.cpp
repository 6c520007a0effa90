// Printing through a real print system: Debian's CUPS scheduler, started for the tests with a
// queue of their own (tests/reports/cups-server, a CTest fixture), takes the default report
// from the output-options dialog's printer choice; the job it keeps is read back.
#include "data/DefaultSchema.h"
#include "db/TTable.h"
#include "db/files/TableFileSchema.h"
#include "reports/PdfProbe.h"
#include "reports/TRvOutputDialog.h"
#include "reports/TRvProject.h"
#include "reports/TRvTableConnection.h"
#include "support/RecordingDialogService.h"
#include "support/TableFixture.h"
#include "support/TempFolder.h"
#include "vcl/TApplication.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRadioButton>
#include <QSpinBox>
#include <QThread>
#include <gtest/gtest.h>

namespace {

using reportstest::PdfProbe;

QString Fa(const char* utf8) {
    return QString::fromUtf8(utf8);
}

const QString kCups = QStringLiteral(UNITSEL_CUPS_DIR);
const QString kQueue = QStringLiteral("UnitselTest");

class PrinterJob : public ::testing::Test {
protected:
    PrinterJob() {
        // Before the print support asks the print system for the first time.
        qputenv("CUPS_SERVER", (kCups + QStringLiteral("/cups.sock")).toUtf8());
        application.UseDialogs(dialogs);
        db::TableFileSchema::Create(data::DefaultSchema::Report(),
                                    folder.File(QStringLiteral("show.db")));
        QFile::copy(QStringLiteral(UNITSEL_DEFAULT_PROJECT),
                    folder.File(QStringLiteral("rav1.rav")));
        project.SetProjectFile(folder.File(QStringLiteral("rav1.rav")));
        project.SetDate(QDate(2024, 3, 21));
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

    // The job that the queue kept after the ones given, once it is there (20 s at most).
    static QString NewJob(const QStringList& before) {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 20000) {
            for (const QString& job : Jobs()) {
                if (!before.contains(job) && !job.endsWith(QStringLiteral(".tmp"))) {
                    return kCups + QStringLiteral("/out/") + job;
                }
            }
            QThread::msleep(50);
        }
        return {};
    }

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
    const struct {
        const char* name;
        int copies;
        bool collate;
        int from, to;       // 0: every page
        QStringList sheets; // the student on each sheet of the job
    } cases[] = {
        {"every page once", 1, true, 0, 0, {Fa("مريم احمدي"), Fa("علي رضايي")}},
        {"two copies of the second page", 2, true, 2, 2, {Fa("علي رضايي"), Fa("علي رضايي")}},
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
        dialogs.OnExec = [&c](QDialog& dialog) {
            auto* options = qobject_cast<reports::TRvOutputDialog*>(&dialog);
            if (options == nullptr) {
                return int(QDialog::Rejected);
            }
            auto* printer = options->findChild<QRadioButton*>(QStringLiteral("PrinterButton"));
            EXPECT_TRUE(printer->isEnabled());
            printer->setChecked(true);
            auto* box = options->findChild<QComboBox*>(QStringLiteral("PrinterBox"));
            EXPECT_GE(box->findText(kQueue), 0);
            box->setCurrentText(kQueue);
            options->findChild<QSpinBox*>(QStringLiteral("CopiesBox"))->setValue(c.copies);
            options->findChild<QCheckBox*>(QStringLiteral("CollateBox"))->setChecked(c.collate);
            if (c.from > 0) {
                options->findChild<QRadioButton*>(QStringLiteral("RangeButton"))->setChecked(true);
                options->findChild<QSpinBox*>(QStringLiteral("FromPageBox"))->setValue(c.from);
                options->findChild<QSpinBox*>(QStringLiteral("ToPageBox"))->setValue(c.to);
            }
            return int(QDialog::Accepted);
        };
        const QStringList before = Jobs();
        project.Execute();

        const QString job = NewJob(before);
        ASSERT_FALSE(job.isEmpty()) << "no job reached the queue";
        ASSERT_EQ(PdfProbe::Pages(job), c.sheets.size());
        for (int sheet = 1; sheet <= c.sheets.size(); ++sheet) {
            // Qt's print engine writes the text from the font's map: folded back to letters.
            const QString text = PdfProbe::FoldedText(job, sheet);
            const QString student = c.sheets[sheet - 1];
            EXPECT_TRUE(text.contains(student)) << sheet << "\n" << text.toStdString();
            EXPECT_TRUE(text.contains(Fa("گزارش واحد گيري"))) << text.toStdString();
            const QString other = student == Fa("علي رضايي") ? Fa("مريم احمدي") : Fa("علي رضايي");
            EXPECT_FALSE(text.contains(other)) << sheet;
        }
        EXPECT_TRUE(dialogs.Boxes().empty());
    }
}

} // namespace
