// The preview as a keyboard and a screen reader meet it: its toolbar pressed by Enter, its
// buttons named by words, its page read as text.
#include "data/DefaultSchema.h"
#include "db/TTable.h"
#include "db/files/TableFileSchema.h"
#include "reports/PdfProbe.h"
#include "reports/ReportFixture.h"
#include "reports/TRvOutputDialog.h"
#include "reports/TRvPreview.h"
#include "reports/TRvProject.h"
#include "reports/TRvTableConnection.h"
#include "support/RecordingDialogService.h"
#include "support/TableFixture.h"
#include "support/TempFolder.h"
#include "vcl/TApplication.h"

#include <QAccessible>
#include <QApplication>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

using reportstest::Fa;
using reportstest::PdfProbe;

// The default report over two students, a sheet each, shown in the preview; the test works the
// preview as it stands on the screen.
class PreviewAccess : public ::testing::Test {
protected:
    PreviewAccess() {
        application.UseDialogs(dialogs);
        db::TableFileSchema::Create(data::DefaultSchema::Report(),
                                    folder.File(QStringLiteral("show.db")));
        project.SetProjectFile(reportstest::CopyDefaultProject(folder));
        project.SetDate(QDate(2024, 3, 21));
        const db::Value code = 9512001, nid = 1234567, enter = 1398;
        testsupport::TableFixture::Insert(
            folder.File(QStringLiteral("show.db")), QStringLiteral("show"),
            {{code, Fa("مريم"), Fa("احمدي"), nid, enter, Fa("رياضي عمومي"), 3},
             {code, Fa("مريم"), Fa("احمدي"), nid, enter, Fa("فيزيک پايه"), 4},
             {9512002, Fa("علي"), Fa("رضايي"), 7654321, 1399, Fa("آمار"), 3}});
    }

    // Runs the report to the preview, and the step on it while it is shown.
    void InPreview(const std::function<void(reports::TRvPreview&)>& step) {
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

    testsupport::TempFolder folder;
    testsupport::RecordingDialogService dialogs;
    vcl::TApplication application;
    db::TTable Table4{QStringLiteral("Table4"), QStringLiteral("show.db")};
    reports::TRvTableConnection RvTableConnection1{QStringLiteral("RvTableConnection1"), &Table4};
    reports::TRvProject project;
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

TEST_F(PreviewAccess, ThePageIsReadLineByLineFromTheTopAndEachLineFromTheRight) {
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

TEST_F(PreviewAccess, EnterPressesTheFocusedToolbarButtonAndEachIsNamedByWords) {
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
