#include "core/Exception.h"
#include "data/DefaultSchema.h"
#include "db/TTable.h"
#include "db/files/TableFileSchema.h"
#include "reports/PdfProbe.h"
#include "reports/ReportFixture.h"
#include "reports/TRvOutputDialog.h"
#include "reports/TRvPreview.h"
#include "reports/TRvProject.h"
#include "reports/TRvTableConnection.h"
#include "reports/ValueText.h"
#include "support/RecordingDialogService.h"
#include "support/TableFixture.h"
#include "support/TempFolder.h"
#include "vcl/TApplication.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace {

using reports::TReportDest;
using reportstest::PdfProbe;

using reportstest::Fa;

// The report window's components over a report table in a fresh working folder, with every
// modal dialog answered by the test.
class ReportRun : public ::testing::Test {
protected:
    // The body runs after the members are built, so the folder exists when the table file and the
    // project copy go into it. The fixed date keeps the printed date independent of the day the
    // tests run.
    ReportRun() {
        application.UseDialogs(dialogs);
        db::TableFileSchema::Create(data::DefaultSchema::Report(),
                                    folder.File(QStringLiteral("show.db")));
        project.SetProjectFile(reportstest::CopyDefaultProject(folder));
        project.SetDate(QDate(2024, 3, 21));
    }

    QString ProjectFile() const { return folder.File(QStringLiteral("rav1.rav")); }

    void AddRows(const QList<QList<db::Value>>& rows) {
        // Rows are put into the file directly and not through Table4, so a test can check
        // afterwards whether the run left that table open or closed.
        testsupport::TableFixture::Insert(folder.File(QStringLiteral("show.db")),
                                          QStringLiteral("show"), rows);
    }

    // Three rows with one code form one group and so one sheet. Their units 3, 4 and 2 add up to
    // the total of 9 that the file test looks for.
    void AddStudent() {
        const db::Value code = 9512001, nid = 1234567, enter = 1398;
        AddRows({{code, Fa("مريم"), Fa("احمدي"), nid, enter, Fa("رياضي عمومي"), 3},
                 {code, Fa("مريم"), Fa("احمدي"), nid, enter, Fa("فيزيک پايه"), 4},
                 {code, Fa("مريم"), Fa("احمدي"), nid, enter, Fa("زبان فارسي"), 2}});
    }

    void WriteProject(const QString& body) {
        // The file object closes at the end of this function, so the text is on disk before a
        // later Execute reads it.
        QFile file(ProjectFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(body.toUtf8());
    }

    // Answers the output-options dialog with the file destination.
    void ChooseFile(const QString& pdf) { dialogs.OnExec = reportstest::ChooseFile(pdf); }

    QStringList PdfFiles() const { return reportstest::PdfFiles(folder); }

    // Members are destroyed in reverse order: the project and the connection go before Table4, to
    // which the connection holds a pointer, and the folder goes last. Table4 names its file
    // without a folder while AddRows uses the full path; the tests depend on both being the same
    // file.
    testsupport::TempFolder folder;
    testsupport::RecordingDialogService dialogs;
    vcl::TApplication application;
    db::TTable Table4{QStringLiteral("Table4"), QStringLiteral("show.db")};
    reports::TRvTableConnection RvTableConnection1{QStringLiteral("RvTableConnection1"), &Table4};
    reports::TRvProject project;
};

TEST_F(ReportRun, TheFileDestinationWritesTheDefaultReportAsPdf) {
    AddStudent();
    const QString pdf = folder.File(QStringLiteral("report.pdf"));
    ChooseFile(pdf);
    // Opening first is optional: other tests call Execute alone and get their report too.
    project.Open();
    project.Execute();

    EXPECT_EQ(dialogs.Dialogs(), QStringList({"خروجي گزارش"}));
    // A fatal check, because the text checks below mean nothing without the page.
    ASSERT_EQ(PdfProbe::Pages(pdf), 1);
    const QString text = PdfProbe::Text(pdf);
    // Lines are compared whole, whereas the text is searched for fragments. That matters for short
    // values such as the total.
    const QStringList lines = PdfProbe::Lines(pdf);
    for (const char* expected : {"گزارش واحد گيري", "مريم احمدي", "رياضي عمومي", "فيزيک پايه",
                                 "زبان فارسي", "جمع واحدهاي انتخاب‌شده"}) {
        EXPECT_TRUE(text.contains(Fa(expected))) << expected << "\n" << text.toStdString();
    }
    const auto persian = [](const char* digits) {
        return reports::ValueText::PersianDigits(QString::fromLatin1(digits));
    };
    // The digits are expected in Persian form. As whole lines are matched, the total 9 cannot be
    // satisfied by the first digit of 9512001.
    for (const char* value : {"9512001", "1234567", "1398", "9" /* the total */}) {
        EXPECT_TRUE(lines.contains(persian(value))) << value << "\n" << text.toStdString();
    }
    EXPECT_FALSE(Table4.Active()); // found closed, left closed
}

// The longest names the fields hold (30 and 40 characters of name, 60 of course name) in
// Persian, in Latin capitals and mixed, with non-joiners, brackets and digits: each comes back
// from the PDF's text whole, code point for code point, on one line of its own sheet.
TEST_F(ReportRun, TheDefaultReportGivesBackTheLongestNamesWhole) {
    const struct {
        const char *first, *last;
    } students[] = {
        {"سيدمحمدحسين عبدالرحيم‌زاده قمي",
         "طباطبايي‌نژاد اصفهاني (سادات) حسيني‌فردي"},
        {"ALEXANDRA MARIA JOSEPHINE WWWW", "VON HOHENZOLLERN-SIGMARINGEN WESTPHALENM"},
        // Persian before Latin: pdftotext, which rebuilds the reading order from the places of
        // the glyphs, puts a space between a Latin word and a Persian word after it at the Latin
        // word's other end, whatever the file holds.
        {"سيدمحمدحسين عبدالرحيم‌زاده قمي",
         "VON HOHENZOLLERN-SIGMARINGEN WESTPHALENM"},
    };
    const char* courses[] = {
        "آزمايشگاه (مکانيک و حرارت) فيزيک براي رشته‌ي "
        "مهندسي "
        "پايه‌ي "
        "۲",
        "ADVANCED ENGINEERING MATHEMATICS AND NUMERICAL METHODS II LA",
        "برنامه‌نويسي و ساختمان داده‌ها براي DATA STRUCTURES AND "
        "LABS",
    };
    // Too wide for its cell even at the smallest size: it wraps inside the word, nothing cut.
    const QString widest(60, u'W');
    QList<QList<db::Value>> rows;
    int code = 9512001;
    for (const auto& student : students) {
        // Guards the test data: a literal that is edited to a shorter length would no longer test
        // the full field. The sizes count UTF-16 units, which equal code points for the characters
        // used here.
        ASSERT_EQ(Fa(student.first).size(), 30);
        ASSERT_EQ(Fa(student.last).size(), 40);
        for (const char* course : courses) {
            ASSERT_EQ(Fa(course).size(), 60);
            rows.append(
                {code, Fa(student.first), Fa(student.last), 2147483647, 1402, Fa(course), 4});
        }
        rows.append({code, Fa(student.first), Fa(student.last), 2147483647, 1402, widest, 4});
        // A new code starts a new group and with it a new sheet. The three students with four rows
        // each therefore give the three pages expected below.
        ++code;
    }
    AddRows(rows);
    const QString pdf = folder.File(QStringLiteral("long.pdf"));
    ChooseFile(pdf);
    project.Execute();

    ASSERT_EQ(PdfProbe::Pages(pdf), 3);
    // Finding one of these would mean that the PDF gives back the joined shapes of letters instead
    // of the letters, and searching or copying the text would fail.
    static const QRegularExpression shapedForms(
        QStringLiteral("[\uFB50-\uFDFF\uFE70-\uFEFF]")); // Arabic presentation forms
    for (int page = 1; page <= 3; ++page) {
        SCOPED_TRACE(page);
        // Pages count from 1, the array from 0.
        const auto& student = students[page - 1];
        const QString text = PdfProbe::Text(pdf, page);
        EXPECT_FALSE(text.contains(shapedForms)) << text.toStdString();
        // An ellipsis would show that a text was shortened to fit its cell.
        EXPECT_FALSE(text.contains(QChar(0x2026))) << text.toStdString(); // no ellipsis
        const QStringList lines = PdfProbe::Lines(pdf, page);
        const QString name = Fa(student.first) + u' ' + Fa(student.last);
        EXPECT_TRUE(lines.contains(name)) << name.toStdString() << "\n" << text.toStdString();
        for (const char* course : courses) {
            // A course name broken over two lines would have a line break inside it and not be
            // found, so this also proves that it stayed on one line.
            EXPECT_TRUE(text.contains(Fa(course))) << course << "\n" << text.toStdString();
        }
        EXPECT_TRUE(lines.contains(reports::ValueText::PersianDigits("2147483647")));
        // The 60 letters are spread over several lines, so the breaks are taken out before
        // searching. The copy is needed because remove changes the string it is called on.
        EXPECT_TRUE(QString(text).remove(u'\n').contains(widest)) << text.toStdString();
    }
    for (const QString& font : PdfProbe::Fonts(pdf)) {
        // Each entry is expected to end in the word that tells whether the font is embedded, so
        // the PDF does not depend on the fonts of the reader's machine.
        EXPECT_TRUE(font.endsWith(u" yes")) << font.toStdString(); // embedded
    }
}

// The two sheets the guide shows: a student with a name of 70 characters and 40 courses, and a
// student with none. With UNITSEL_SAMPLE_PDF_DIR set, the PDFs are kept there (docs/ has their
// page images, made with pdftoppm).
TEST_F(ReportRun, TheSampleSheetsOfTheDefaultReport) {
    const QString first = Fa("عبدالرحمن محمدحسين علي‌اکبر قم");
    const QString last =
        Fa("نوروزي‌پور طباطبايي اصفهاني (حسيني‌نژاد)");
    ASSERT_EQ(first.size() + last.size(), 70); // all that the two fields hold
    const QString name = first + u' ' + last;
    QList<QList<db::Value>> rows;
    const char* courses[] = {"رياضي عمومي", "فيزيک پايه", "آزمايشگاه شيمي عمومي", "زبان فارسي",
                             "ADVANCED ENGINEERING MATHEMATICS"};
    // The running number makes each course distinct, and the units cycle through 1 to 4. For i =
    // 39 the row holds the fifth course name with the number 40 and 4 units.
    for (int i = 0; i < 40; ++i) {
        rows.append({9512001, first, last, 1234567, 1398,
                     Fa(courses[i % 5]) + QStringLiteral(" %1").arg(i + 1), 1 + i % 4});
    }
    // The student without courses is still one row, with empty values for the course name and the
    // units. The report is expected to print a sentence in place of the table.
    rows.append({9512002, Fa("مريم"), Fa("احمدي"), 7654321, 1399, db::Value(), db::Value()});
    AddRows(rows);
    const QString pdf = folder.File(QStringLiteral("samples.pdf"));
    ChooseFile(pdf);
    project.Execute();

    ASSERT_EQ(PdfProbe::Pages(pdf), 3); // 40 courses take two sheets, the student with none one
    EXPECT_TRUE(PdfProbe::Lines(pdf, 1).contains(name));
    EXPECT_TRUE(PdfProbe::Lines(pdf, 2).contains(name)); // the header is repeated
    const QString none = PdfProbe::Text(pdf, 3);
    for (const char* expected : {"مريم احمدي", "براي اين دانشجو هيچ درسي انتخاب نشده است."}) {
        EXPECT_TRUE(none.contains(Fa(expected))) << expected << "\n" << none.toStdString();
    }
    EXPECT_FALSE(none.contains(Fa("رديف"))) << none.toStdString(); // no table of courses
    // Unset and empty count alike, so an ordinary run keeps nothing outside its own folder.
    if (const QString keep = qEnvironmentVariable("UNITSEL_SAMPLE_PDF_DIR"); !keep.isEmpty()) {
        // Removed first because QFile::copy refuses to replace an existing file.
        QFile::remove(QDir(keep).filePath(QStringLiteral("report-sample.pdf")));
        QFile::copy(pdf, QDir(keep).filePath(QStringLiteral("report-sample.pdf")));
    }
}

TEST_F(ReportRun, AnOpenTableIsReadWithoutMovingIt) {
    AddStudent();
    Table4.Open();
    Table4.First();
    // Moves to the second row, a place that neither a rewind nor a read to the end would leave
    // behind.
    Table4.Next();
    ChooseFile(folder.File(QStringLiteral("report.pdf")));
    project.Execute();

    EXPECT_EQ(PdfFiles(), QStringList({"report.pdf"}));
    ASSERT_TRUE(Table4.Active());
    // The course of the second row shows that the run did not disturb the caller's position in the
    // open table.
    EXPECT_EQ(Table4.FieldValue(QStringLiteral("bname")), db::Value(Fa("فيزيک پايه")));
}

TEST_F(ReportRun, CancellingProducesNothing) {
    AddStudent();
    const QString pdf = folder.File(QStringLiteral("report.pdf"));

    // In the output-options dialog.
    dialogs.OnExec = [](QDialog&) { return int(QDialog::Rejected); };
    project.Execute();
    EXPECT_EQ(dialogs.Dialogs(), QStringList({"خروجي گزارش"}));
    EXPECT_TRUE(PdfFiles().isEmpty());

    // In the status window, which stands while the pages are laid out.
    dialogs.Clear();
    ChooseFile(pdf);
    // Must be alive before Execute, which does not return until the run is over. Without a text to
    // wait for, it presses at the first sight of the status window.
    const reportstest::StatusCancel cancel;
    project.Execute();
    // Without this check the test could pass without any cancelling in the status window.
    EXPECT_FALSE(cancel.PressedAt().isEmpty()) << "the status window was never seen";
    EXPECT_EQ(dialogs.Dialogs(), QStringList({"خروجي گزارش"}));
    EXPECT_TRUE(PdfFiles().isEmpty());
}

TEST_F(ReportRun, ThePreviewShowsThePagesAndCanSaveThem) {
    AddStudent();
    AddRows({{9512002, Fa("علي"), Fa("رضايي"), 7654321, 1399, Fa("آمار"), 3}});
    const QString saved = folder.File(QStringLiteral("saved.pdf"));
    QStringList labels;
    // One function answers three kinds of dialog and is entered again while still running: the
    // click on the save button below opens the file dialog from within the preview's own answer.
    dialogs.OnExec = [&](QDialog& dialog) {
        if (qobject_cast<reports::TRvOutputDialog*>(&dialog) != nullptr) {
            return int(QDialog::Accepted); // preview is preselected
        }
        if (auto* files = qobject_cast<QFileDialog*>(&dialog)) {
            files->selectFile(saved);
            return int(QDialog::Accepted);
        }
        auto* preview = qobject_cast<reports::TRvPreview*>(&dialog);
        if (preview == nullptr) {
            return int(QDialog::Rejected);
        }
        auto* label = preview->findChild<QLabel*>(QStringLiteral("PageLabel"));
        labels << label->text();
        preview->Next();
        labels << label->text();
        preview->Next(); // past the last page: stays
        labels << label->text();
        preview->First();
        labels << label->text();
        // Back on the first page there is nothing before it, so the button must be disabled.
        EXPECT_FALSE(preview->findChild<QWidget*>(QStringLiteral("PriorButton"))->isEnabled());
        QTest::mouseClick(preview->findChild<QWidget*>(QStringLiteral("SaveButton")),
                          Qt::LeftButton);
        return int(QDialog::Accepted);
    };
    project.Execute();

    // A student a sheet.
    EXPECT_EQ(labels, QStringList({"صفحه‌ي ۱ از ۲", "صفحه‌ي ۲ از ۲",
                                   "صفحه‌ي ۲ از ۲", "صفحه‌ي ۱ از ۲"}));
    // The output options, the preview and the file dialog opened from it, in that order; the
    // second entry is therefore the preview's title.
    ASSERT_EQ(dialogs.Dialogs().size(), 3);
    EXPECT_EQ(dialogs.Dialogs()[1],
              Fa("پيش‌نمايش گزارش - گزارش واحد گيري"));
    EXPECT_EQ(PdfProbe::Pages(saved), 2);
    EXPECT_TRUE(PdfProbe::Text(saved, 2).contains(Fa("علي رضايي")));
    EXPECT_TRUE(dialogs.Boxes().empty());
}

TEST_F(ReportRun, AMissingProjectFileIsReportedUntilItIsThere) {
    AddStudent();
    ASSERT_TRUE(QFile::remove(ProjectFile()));
    ChooseFile(folder.File(QStringLiteral("report.pdf")));
    // Two attempts show that a failure is neither remembered nor half accepted: the second gives
    // the same message, and the project stays inactive.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            project.Execute();
            FAIL() << "ran without a project file";
        } catch (const core::Exception& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("The following reporting project does not "
                                                  "exist:\r\"") +
                                       ProjectFile() + u'"');
            // Ends with a quote, so the error box adds no full stop.
            EXPECT_EQ(vcl::TApplication::ErrorBoxText(e.Message()), e.Message());
        }
        EXPECT_FALSE(project.Active());
    }
    // The missing file is noticed before the output options are asked for.
    EXPECT_TRUE(dialogs.Dialogs().isEmpty());

    // The same project object has to recover once the file is back, with no reset in between.
    reportstest::CopyDefaultProject(folder);
    project.Execute();
    EXPECT_TRUE(project.Active());
    EXPECT_EQ(PdfFiles(), QStringList({"report.pdf"}));
}

TEST_F(ReportRun, TheProjectFileIsReadOncePerRunOfTheProgram) {
    AddStudent();
    ChooseFile(folder.File(QStringLiteral("first.pdf")));
    project.Execute();
    // Deliberately unfinished XML: if the open project read its file again, the second run would
    // throw instead of printing the old title.
    WriteProject(QStringLiteral("<project><report name=\"Changed\""));

    ChooseFile(folder.File(QStringLiteral("second.pdf")));
    project.Open();
    project.Execute();
    EXPECT_TRUE(
        PdfProbe::Text(folder.File(QStringLiteral("second.pdf"))).contains(Fa("گزارش واحد گيري")));

    // The next run of the program reads the file as it now is.
    reports::TRvProject nextRun;
    nextRun.SetProjectFile(ProjectFile());
    try {
        nextRun.Execute();
        FAIL() << "read a broken file";
    } catch (const core::Exception& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("cannot be read"))) << e.what();
    }
    EXPECT_FALSE(nextRun.Active());
}

TEST_F(ReportRun, TheDataViewFindsItsConnectionByNameWhateverTheLetterCase) {
    AddStudent();
    const struct {
        const char* connection;
        bool found;
    } cases[] = {{"RvTableConnection1", true},
                 {"RVTABLECONNECTION1", true},
                 {"rvtableconnection1", true},
                 {"RvTableConnection2", false},
                 {"Gone", false}};
    // A connection that no longer exists is no longer in the engine's list.
    {
        reports::TRvTableConnection gone(QStringLiteral("Gone"), &Table4);
    }

    for (const auto& c : cases) {
        SCOPED_TRACE(c.connection);
        WriteProject(QStringLiteral("<project><report name=\"R\"><data connection=\"%1\"/>"
                                    "<detail height=\"8\"><text>{lname}</text></detail>"
                                    "</report></project>")
                         .arg(QLatin1StringView(c.connection)));
        reports::TRvProject run;
        run.SetProjectFile(ProjectFile());
        const QString pdf = folder.File(QStringLiteral("%1.pdf").arg(c.connection));
        ChooseFile(pdf);
        dialogs.Clear();
        if (c.found) {
            run.Execute();
            EXPECT_EQ(PdfProbe::Pages(pdf), 1);
            continue;
        }
        try {
            run.Execute();
            FAIL() << "ran without its connection";
        } catch (const core::Exception& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("The report \"R\" reads from the data "
                                                  "connection \"%1\", which does not exist")
                                       .arg(QLatin1StringView(c.connection)));
        }
        EXPECT_TRUE(dialogs.Dialogs().isEmpty());
    }
}

TEST_F(ReportRun, AFieldTheTableLacksStopsTheRunBeforeAnyDialog) {
    AddStudent();
    // The field lname exists in the table and grade does not, so the message must pick out the
    // second of the two placeholders.
    WriteProject(
        QStringLiteral("<project><report name=\"R\"><data connection=\"RvTableConnection1\"/>"
                       "<detail height=\"8\"><text>{lname} {grade}</text></detail>"
                       "</report></project>"));
    ChooseFile(folder.File(QStringLiteral("report.pdf")));
    try {
        project.Execute();
        FAIL() << "ran with an unknown field";
    } catch (const core::Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("The report \"R\" reads the field \"grade\", which "
                                              "the data connection \"RvTableConnection1\" does "
                                              "not provide"));
    }
    EXPECT_TRUE(dialogs.Dialogs().isEmpty());
    // A refused run, too, leaves the table closed as it found it.
    EXPECT_FALSE(Table4.Active());
}

TEST_F(ReportRun, ATextPastTheBoundIsRefusedAtOnce) {
    AddStudent();
    ChooseFile(folder.File(QStringLiteral("report.pdf")));
    const QString head =
        QStringLiteral("<project><report name=\"R\"><data connection=\"RvTableConnection1\"/>"
                       "<detail height=\"8\"><text>");
    const QString tail = QStringLiteral("</text></detail></report></project>");

    // As written in the project: a text item of 100 MB on one line.
    {
        QFile file(ProjectFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(head.toUtf8());
        const QByteArray block(1 << 20, 'x');
        for (int megabyte = 0; megabyte < 100; ++megabyte) {
            file.write(block);
        }
        file.write(tail.toUtf8());
    }
    try {
        project.Execute();
        FAIL() << "ran with a text of 100 MB";
    } catch (const core::Exception& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("holds 104857600 characters; a text "
                                                        "holds at most 65536")))
            << e.Message().toStdString();
    }
    EXPECT_TRUE(dialogs.Dialogs().isEmpty());

    // Once its field is filled in: the options are chosen by then, so the engine's own box
    // tells it.
    project.Close();
    AddRows({{9512009, Fa("علي"), QString(100, QChar(0x0628)), 7654321, 1399, Fa("آمار"), 3}});
    WriteProject(head + QStringLiteral("{lname}") + QString(65500, u'x') + tail);
    QStringList boxes;
    dialogs.OnExec = reportstest::RecordingBoxes(
        reportstest::ChooseFile(folder.File(QStringLiteral("report.pdf"))), boxes);
    project.Execute();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].contains(Fa("نويسه در يک متن گزارش نمي‌گنجد")))
        << boxes[0].toStdString();
    EXPECT_FALSE(boxes[0].endsWith(QStringLiteral(".."))) << boxes[0].toStdString();
    EXPECT_TRUE(dialogs.Boxes().empty()); // not the program's box
    EXPECT_TRUE(PdfFiles().isEmpty());
}

// The preview as a keyboard and a screen reader meet it: the default report of two students, a
// sheet each, run to the preview; the step works it as it stands on the screen.
class ThePreview : public ReportRun {
protected:
    void InPreview(const std::function<void(reports::TRvPreview&)>& step) {
        AddStudent();
        AddRows({{9512002, Fa("علي"), Fa("رضايي"), 7654321, 1399, Fa("آمار"), 3}});
        dialogs.OnExec = [&](QDialog& dialog) {
            if (qobject_cast<reports::TRvOutputDialog*>(&dialog) != nullptr)
                return int(QDialog::Accepted); // preview is preselected
            if (auto* files = qobject_cast<QFileDialog*>(&dialog)) {
                files->selectFile(saved);
                return int(QDialog::Accepted);
            }
            auto* preview = qobject_cast<reports::TRvPreview*>(&dialog);
            if (preview == nullptr)
                return int(QDialog::Rejected);
            preview->show();
            preview->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(preview));
            step(*preview);
            return int(QDialog::Accepted);
        };
        project.Execute();
    }

    QString saved = folder.File(QStringLiteral("saved.pdf"));
};

QAccessibleInterface* PageOf(reports::TRvPreview& preview) {
    return QAccessible::queryAccessibleInterface(
        preview.findChild<QWidget*>(QStringLiteral("PreviewPage")));
}

QStringList TextOf(QAccessibleInterface* page) {
    QAccessibleTextInterface* text = page->textInterface();
    return text == nullptr ? QStringList{QStringLiteral("(no text)")}
                           : text->text(0, text->characterCount()).split(u'\n');
}

// The lines of a page as pdftotext lays them out, each as its letters (sorted, without blanks):
// pdftotext places the texts as they stand on the sheet, but puts a text of two directions in an
// order of its own («تعداد درس‌ها۲ :»), so only which letters make up each line is
// compared.
QStringList LettersOfLaidOutLines(const QString& pdf, int page) {
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"),
                    {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                     QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                     QString::number(page), pdf, QStringLiteral("-")});
    EXPECT_TRUE(pdftotext.waitForFinished(30000));
    QStringList lines;
    for (const QString& line : QString::fromUtf8(pdftotext.readAllStandardOutput()).split(u'\n'))
        if (!line.trimmed().isEmpty())
            lines << line;
    return lines;
}

QString Letters(QString line) {
    static const QRegularExpression notLetters(QStringLiteral("[\\s\u202A-\u202E]"));
    line.remove(notLetters);
    std::sort(line.begin(), line.end());
    return line;
}

TEST_F(ThePreview, PageIsReadLineByLineFromTheTopAndEachLineFromTheRight) {
    QStringList heard[2];
    QString names[2];
    InPreview([&](reports::TRvPreview& preview) {
        for (int page = 0; page < 2; ++page) {
            QAccessibleInterface* sheet = PageOf(preview);
            ASSERT_NE(sheet, nullptr);
            EXPECT_EQ(sheet->role(), QAccessible::Document);
            EXPECT_TRUE(sheet->state().readOnly);
            names[page] = sheet->text(QAccessible::Name);
            heard[page] = TextOf(sheet);
            preview.Next();
        }
        QTest::mouseClick(preview.findChild<QWidget*>(QStringLiteral("SaveButton")),
                          Qt::LeftButton);
    });
    EXPECT_EQ(names[0], QStringLiteral("صفحه‌ي ۱ از ۲"));
    EXPECT_EQ(names[1], QStringLiteral("صفحه‌ي ۲ از ۲"));
    // A course's row from its right: the row's number, the course, its units.
    EXPECT_TRUE(heard[0].contains(Fa("۱ رياضي عمومي ۳"))) << heard[0].join(u'\n').toStdString();
    EXPECT_TRUE(heard[0].contains(Fa("نام و نام خانوادگي: مريم احمدي")));
    EXPECT_TRUE(heard[1].contains(Fa("۱ آمار ۳"))) << heard[1].join(u'\n').toStdString();
    EXPECT_FALSE(heard[1].join(u' ').contains(Fa("احمدي")));
    // Every line of the sheet, in the order from the top, as the PDF of the same pages has it.
    for (int page = 0; page < 2; ++page) {
        QStringList laidOut, read;
        for (const QString& line : LettersOfLaidOutLines(saved, page + 1))
            laidOut << Letters(line);
        for (const QString& line : heard[page])
            read << Letters(line);
        EXPECT_EQ(read, laidOut) << heard[page].join(u'\n').toStdString();
    }
}

// Tab (or Shift+Tab) round the preview until the control has the focus.
bool TabTo(QWidget* control, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    for (int tab = 0; tab < 20 && QApplication::focusWidget() != control; ++tab)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
    return QApplication::focusWidget() == control;
}

TEST_F(ThePreview, ToolbarIsPressedByEnterAndEachButtonNamedByWords) {
    QStringList pages, names;
    bool closed = false;
    InPreview([&](reports::TRvPreview& preview) {
        const auto button = [&](const char* name) {
            return preview.findChild<QToolButton*>(QString::fromLatin1(name));
        };
        for (const char* name : {"FirstButton", "PriorButton", "NextButton", "LastButton"})
            names << QAccessible::queryAccessibleInterface(button(name))->text(QAccessible::Name);
        const auto page = [&] {
            return preview.findChild<QLabel*>(QStringLiteral("PageLabel"))->text();
        };
        ASSERT_TRUE(TabTo(button("NextButton")));
        QTest::keyClick(button("NextButton"), Qt::Key_Return);
        pages << page();
        ASSERT_TRUE(TabTo(button("PriorButton"), Qt::ShiftModifier));
        QTest::keyClick(button("PriorButton"), Qt::Key_Enter, Qt::KeypadModifier);
        pages << page();
        // A held key presses once: its repeats do nothing.
        ASSERT_TRUE(TabTo(button("LastButton")));
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"),
                         true);
        QApplication::sendEvent(button("LastButton"), &repeat);
        pages << page();
        ASSERT_TRUE(TabTo(button("CloseButton")));
        QTest::keyClick(button("CloseButton"), Qt::Key_Return);
        closed = !preview.isVisible();
    });
    EXPECT_EQ(pages, (QStringList{"صفحه‌ي ۲ از ۲", "صفحه‌ي ۱ از ۲",
                                  "صفحه‌ي ۱ از ۲"}));
    EXPECT_TRUE(closed);
    // The arrows on the buttons show the way; the names are the words alone.
    EXPECT_EQ(names, (QStringList{"نخستين", "پيشين", "بعدي", "آخرين"}));
}

} // namespace
