#include "reports/OutputFile.h"
#include "reports/ProjectReader.h"
#include "reports/TRvOutputDialog.h"
#include "reports/ValueText.h"
#include "support/RecordingDialogService.h"
#include "support/TempFolder.h"
#include "vcl/TApplication.h"

#include <QAccessible>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using reports::TReportDest;
using reports::TRvOutputDialog;

// Both the type and the object name have to match, at any depth below the dialog, so renaming a
// widget or changing its class breaks the tests that look for it.
template <class T> T* Child(const QWidget& dialog, const char* name) {
    T* child = dialog.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

TEST(OutputDialog, PreviewIsPreselectedAndThePrinterNeedsAPrinter) {
    const struct {
        QStringList printers;
        bool printerEnabled;
    } cases[] = {{{}, false}, {{QStringLiteral("Office"), QStringLiteral("Hall")}, true}};
    // The same steps run with and without printers; the expected values follow from printerEnabled
    // alone.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.printers.join(u',').toStdString());
        TRvOutputDialog dialog(c.printers, QStringLiteral("Units"), reports::PageSetup{});
        EXPECT_EQ(dialog.Destination(), TReportDest::rdPreview);
        EXPECT_TRUE(Child<QRadioButton>(dialog, "PreviewButton")->isChecked());
        EXPECT_EQ(Child<QRadioButton>(dialog, "PrinterButton")->isEnabled(), c.printerEnabled);
        EXPECT_TRUE(Child<QRadioButton>(dialog, "FileButton")->isEnabled());

        // With no printer to print on, the request is ignored and the preview stays chosen.
        dialog.SetDestination(TReportDest::rdPrinter);
        EXPECT_EQ(dialog.Destination(),
                  c.printerEnabled ? TReportDest::rdPrinter : TReportDest::rdPreview);
        // The printer's settings are there to change only while the printer is chosen.
        EXPECT_EQ(Child<QSpinBox>(dialog, "CopiesBox")->isEnabled(), c.printerEnabled);
        EXPECT_FALSE(Child<QLineEdit>(dialog, "FileNameEdit")->isEnabled());
    }
}

TEST(OutputDialog, TheFileNeedsAName) {
    TRvOutputDialog dialog({}, QStringLiteral("Units"), reports::PageSetup{});
    // A real click is used instead of SetDestination, so the path from the button to the chosen
    // destination is covered as well.
    QTest::mouseClick(Child<QRadioButton>(dialog, "FileButton"), Qt::LeftButton);
    EXPECT_EQ(dialog.Destination(), TReportDest::rdFile);
    auto* ok = Child<QPushButton>(dialog, "OkButton");
    auto* name = Child<QLineEdit>(dialog, "FileNameEdit");
    EXPECT_TRUE(name->isEnabled());
    EXPECT_FALSE(ok->isEnabled());
    // Blanks alone do not make a name, so OK stays disabled.
    name->setText(QStringLiteral("  "));
    EXPECT_FALSE(ok->isEnabled());
    name->setText(QStringLiteral("/tmp/report.pdf"));
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_EQ(dialog.FileName(), QStringLiteral("/tmp/report.pdf"));
}

TEST(OutputDialog, GivesThePrintOptionsAsChosen) {
    TRvOutputDialog dialog({QStringLiteral("Office")}, QStringLiteral("Units"),
                           reports::PageSetup{});
    dialog.SetDestination(TReportDest::rdPrinter);
    EXPECT_EQ(dialog.Options().copies, 1);
    EXPECT_TRUE(dialog.Options().collate);
    EXPECT_TRUE(dialog.Options().pages.isEmpty()); // every page

    Child<QSpinBox>(dialog, "CopiesBox")->setValue(3);
    Child<QCheckBox>(dialog, "CollateBox")->setChecked(false);
    QTest::mouseClick(Child<QRadioButton>(dialog, "RangeButton"), Qt::LeftButton);
    Child<QSpinBox>(dialog, "FromPageBox")->setValue(4);
    Child<QSpinBox>(dialog, "ToPageBox")->setValue(2); // a range that ends before it starts
    const reports::PrintOptions options = dialog.Options();
    EXPECT_EQ(options.copies, 3);
    EXPECT_FALSE(options.collate);
    EXPECT_EQ(options.pages.toString(), QStringLiteral("4"));
}

TEST(OutputDialog, SpeaksPersianRightToLeftInTheMiddleOfTheScreen) {
    QWidget opener;
    opener.setGeometry(0, 0, 200, 100); // a window in a corner does not pull the dialog to it
    opener.show();
    TRvOutputDialog dialog({QStringLiteral("Office")}, QStringLiteral("Units"),
                           reports::PageSetup{}, &opener);
    // Strings are compared character by character, so the form of the letter yeh and the
    // zero-width non-joiners in these literals have to be the same as in the dialog.
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("خروجي گزارش"));
    EXPECT_EQ(dialog.layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(Child<QPushButton>(dialog, "OkButton")->text(), QStringLiteral("تاييد"));
    EXPECT_EQ(Child<QPushButton>(dialog, "CancelButton")->text(), QStringLiteral("انصراف"));
    EXPECT_EQ(Child<QRadioButton>(dialog, "PreviewButton")->text(),
              QStringLiteral("پيش‌نمايش"));
    // No English word anywhere in it.
    for (const QWidget* widget : dialog.findChildren<QWidget*>()) {
        // Stays empty for widgets that are neither labels nor buttons, and the checks below then
        // find nothing to object to.
        QString text;
        if (const auto* label = qobject_cast<const QLabel*>(widget)) {
            text = label->text();
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
            text = button->text();
        }
        // The file format's name and the report's caption, which the test itself passed in, are
        // the only Latin words allowed.
        text.remove(QStringLiteral("PDF")).remove(QStringLiteral("Units"));
        for (const QChar c : text) {
            EXPECT_FALSE(c.isLetter() && c.unicode() < 0x80) << text.toStdString();
        }
    }
    dialog.show();
    // The dialog has to be shown before its frame is measured. The two pixels leave room for
    // rounding when odd sizes are halved.
    const QPoint screen = QGuiApplication::primaryScreen()->availableGeometry().center();
    EXPECT_LE((dialog.frameGeometry().center() - screen).manhattanLength(), 2)
        << dialog.frameGeometry().center().x() << "," << dialog.frameGeometry().center().y();
    dialog.hide();
}

// The file choice in the dialog, with the engine's boxes recorded: a name is made whole in the
// proposed folder, and the dialog stays open until the file can be written.
class FileChoice : public ::testing::Test {
protected:
    FileChoice() {
        application.UseDialogs(dialogs);
        dialogs.OnExec = [this](QDialog& dialog) {
            auto* box = qobject_cast<QMessageBox*>(&dialog);
            EXPECT_NE(box, nullptr);
            if (box == nullptr) {
                return int(QDialog::Rejected);
            }
            EXPECT_EQ(box->layoutDirection(), Qt::RightToLeft);
            // Compared as written; how it reads is the test of the paragraphs below.
            boxes.append({box->icon(), QString(box->text()).remove(QChar(0x200F))});
            return answer;
        };
    }

    // The dialog wraps a path this way before putting it into a Persian sentence, so the expected
    // messages have to do the same or the strings would differ.
    static QString Isolated(const QString& path) { return reports::ValueText::Isolated(path); }

    // Presses OK with this name typed; true when the dialog closed accepted.
    bool Accept(TRvOutputDialog& dialog, const QString& typed) {
        // Shown without a modal loop, so the click below returns to the test once the dialog has
        // dealt with it, including any box it opened.
        dialog.show();
        dialog.SetDestination(TReportDest::rdFile);
        Child<QLineEdit>(dialog, "FileNameEdit")->setText(typed);
        QTest::mouseClick(Child<QPushButton>(dialog, "OkButton"), Qt::LeftButton);
        // Both are needed: a cancelled dialog is hidden too, and only the result tells it from an
        // accepted one.
        return !dialog.isVisible() && dialog.result() == QDialog::Accepted;
    }

    testsupport::TempFolder folder;
    // Declared before application, and so destroyed after it, because application is given a
    // reference to it.
    testsupport::RecordingDialogService dialogs;
    vcl::TApplication application;
    QList<std::pair<QMessageBox::Icon, QString>> boxes; // the engine's, in order
    // No by default, so a test that forgets to set an answer does not agree to replacing a file.
    int answer = QMessageBox::No;                       // to a question
};

TEST_F(FileChoice, ANameIsMadeWholeInTheProposedFolder) {
    // Kept in a folder of its own below the temporary one, so a name resolved against the wrong
    // folder would give a different path.
    const QString proposed = folder.File(QStringLiteral("proposed/student.pdf"));
    ASSERT_TRUE(QDir(folder.Path()).mkdir(QStringLiteral("proposed")));
    // An empty typed text stands for the proposed path itself. ".pdf" is added only where it is
    // missing in any case, so report.PDF stays as it is; outer blanks are cut off and ".." is
    // resolved, which turns sub/../x into x.pdf.
    const struct {
        const char* typed;
        QString path;
    } cases[] = {
        {"", proposed},
        {"Maryam Ahmadi", folder.File(QStringLiteral("proposed/Maryam Ahmadi.pdf"))},
        {"report.PDF", folder.File(QStringLiteral("proposed/report.PDF"))},
        {"sub/../x", folder.File(QStringLiteral("proposed/x.pdf"))},
        {"  spaced.pdf  ", folder.File(QStringLiteral("proposed/spaced.pdf"))},
        // A folder, named with its separator or as it stands, takes the proposed file.
        {"sub/", folder.File(QStringLiteral("proposed/sub/student.pdf"))},
        {"sub", folder.File(QStringLiteral("proposed/sub/student.pdf"))},
        {"sub.pdf", folder.File(QStringLiteral("proposed/sub.pdf/student.pdf"))},
    };
    // These folders have to exist before the loop, since it is their presence that turns "sub" and
    // "sub.pdf" from file names into folders.
    ASSERT_TRUE(QDir(folder.File(QStringLiteral("proposed"))).mkdir(QStringLiteral("sub")));
    ASSERT_TRUE(QDir(folder.File(QStringLiteral("proposed"))).mkdir(QStringLiteral("sub.pdf")));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        TRvOutputDialog dialog({}, QStringLiteral("Units"), reports::PageSetup{});
        // Gives the dialog both the folder for a bare name and the file name used when only a
        // folder is typed.
        dialog.SetFileName(proposed);
        const QString typed = *c.typed == '\0' ? proposed : QString::fromUtf8(c.typed);
        EXPECT_TRUE(Accept(dialog, typed));
        EXPECT_EQ(dialog.FilePath(), c.path);
        // The list is not cleared between the cases, so a box from any of them would show here.
        // Nothing is written either, which is why no case meets the file of another.
        EXPECT_TRUE(boxes.isEmpty());
    }
    // The working folder, where the program keeps its tables, is never where a bare name goes.
    EXPECT_NE(QFileInfo(cases[1].path).absolutePath(), QDir::currentPath());
}

TEST_F(FileChoice, AnExistingFileIsReplacedOnlyAfterAYes) {
    const QString existing = folder.File(QStringLiteral("old.pdf"));
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("old");
    file.close();
    TRvOutputDialog dialog({}, QStringLiteral("Units"), reports::PageSetup{});
    // A different name in the same folder, so the question below comes from the typed "old", which
    // becomes old.pdf, and not from the proposal.
    dialog.SetFileName(folder.File(QStringLiteral("student.pdf")));

    EXPECT_FALSE(Accept(dialog, QStringLiteral("old")));
    EXPECT_TRUE(dialog.isVisible()); // for another choice
    // The same dialog is used again: after a No the user can press OK once more and is asked anew.
    answer = QMessageBox::Yes;
    EXPECT_TRUE(Accept(dialog, QStringLiteral("old")));
    EXPECT_EQ(dialog.FilePath(), existing);
    const auto question = std::make_pair(
        QMessageBox::Question,
        QStringLiteral("پرونده‌ي «%1» هست. به جاي آن نوشته شود؟")
            .arg(Isolated(existing)));
    // One question for each press of OK, so the first answer is not remembered for the second.
    EXPECT_EQ(boxes, decltype(boxes)({question, question}));
    // Asking wrote nothing: the old file is as it was until the report is written.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("old"));
}

TEST_F(FileChoice, AFolderThatCannotTakeTheFileIsReportedAndTheDialogStaysOpen) {
    ASSERT_TRUE(QDir(folder.Path()).mkdir(QStringLiteral("locked")));
    // A folder that holds a folder in the proposed file's place.
    ASSERT_TRUE(QDir(folder.Path()).mkpath(QStringLiteral("taken/student.pdf")));
    const QString locked = folder.File(QStringLiteral("locked"));
    // The folder can be read and entered but not written to, which separates this message from the
    // one for a missing folder.
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    struct Case {
        QString typed;
        QString message;
    };
    std::vector<Case> cases = {
        {folder.File(QStringLiteral("missing/report.pdf")),
         QStringLiteral(
             "پوشه‌ي «%1» وجود ندارد. پوشه‌ي ديگري برگزينيد.")
             .arg(Isolated(folder.File(QStringLiteral("missing"))))},
        // A folder typed with its separator is that folder, and it must be there.
        {folder.File(QStringLiteral("absent/")),
         QStringLiteral(
             "پوشه‌ي «%1» وجود ندارد. پوشه‌ي ديگري برگزينيد.")
             .arg(Isolated(folder.File(QStringLiteral("absent"))))},
        {QStringLiteral("taken"),
         QStringLiteral(
             "«%1» يک پوشه است؛ نام پرونده‌اي را بنويسيد.")
             .arg(Isolated(folder.File(QStringLiteral("taken/student.pdf"))))},
        // Not even the superuser writes here.
        {QStringLiteral("/proc/report.pdf"),
         QStringLiteral(
             "در پوشه‌ي «%1» نمي‌توان نوشت. پوشه‌ي ديگري "
             "برگزينيد.")
             .arg(Isolated(QStringLiteral("/proc")))},
    };
    if (geteuid() != 0) { // the superuser writes into a folder without write permission
        cases.push_back(
            {folder.File(QStringLiteral("locked/report.pdf")),
             QStringLiteral(
                 "در پوشه‌ي «%1» نمي‌توان نوشت. پوشه‌ي ديگري "
                 "برگزينيد.")
                 .arg(Isolated(locked))});
    }
    // Every case gets a fresh dialog and an empty list, so the single box expected is the one for
    // that case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        boxes.clear();
        TRvOutputDialog dialog({}, QStringLiteral("Units"), reports::PageSetup{});
        dialog.SetFileName(folder.File(QStringLiteral("student.pdf")));
        EXPECT_FALSE(Accept(dialog, c.typed));
        EXPECT_TRUE(dialog.isVisible());
        // Exactly one box: a folder that cannot take the file is reported at once, with no
        // question about replacing anything.
        EXPECT_EQ(boxes, decltype(boxes)({{QMessageBox::Critical, c.message}}));
        dialog.hide();
    }
    QFile::setPermissions(locked,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Another choice then goes through.
    boxes.clear();
    TRvOutputDialog dialog({}, QStringLiteral("Units"), reports::PageSetup{});
    dialog.SetFileName(folder.File(QStringLiteral("student.pdf")));
    EXPECT_TRUE(Accept(dialog, QStringLiteral("student")));
    EXPECT_TRUE(boxes.isEmpty());
}

// Where the ink of a character of the box's text begins: its line and its place on the line
// from the left, as the box's label lays it out, through its own text document when it has one
// (a label whose text can be selected), otherwise in its font and direction on one line; x is
// -1 for a character without a glyph.
struct Place {
    int line = 0;
    double x = -1.0;
    bool Inked() const { return x >= 0.0; }
    // Comes first when reading right to left, or left to right.
    bool BeforeRightToLeft(const Place& other) const {
        return line < other.line || (line == other.line && x > other.x);
    }
    bool BeforeLeftToRight(const Place& other) const {
        return line < other.line || (line == other.line && x < other.x);
    }
};

Place PlaceOf(const QLabel& label, qsizetype index) {
    QTextLayout own(label.text(), label.font());
    const QTextLayout* layout = &own;
    if (const auto* document = label.findChild<QTextDocument*>()) {
        layout = document->firstBlock().layout();
    } else {
        QTextOption option;
        option.setTextDirection(label.layoutDirection());
        own.setTextOption(option);
        own.beginLayout();
        own.createLine();
        own.endLayout();
    }
    Place place;
    place.line = layout->lineForTextPosition(static_cast<int>(index)).lineNumber();
    for (const QGlyphRun& run : layout->glyphRuns(static_cast<int>(index), 1)) {
        if (!run.positions().isEmpty()) {
            place.x = run.positions().constFirst().x();
            break;
        }
    }
    return place;
}

TEST_F(FileChoice, TheEnginesBoxesArePersianParagraphsWithThePathAsTyped) {
    ASSERT_TRUE(QDir(folder.Path()).mkdir(QStringLiteral("taken")));
    const struct {
        const char* what;
        QString typed;
        QString path; // as the box names it
    } cases[] = {
        {"a sentence that begins with a word", folder.File(QStringLiteral("missing/report.pdf")),
         folder.File(QStringLiteral("missing"))},
        // Its first letter is the path's, Latin: the sentence is still right to left.
        {"a sentence that begins with a path", folder.File(QStringLiteral("taken")) + u'/',
         folder.File(QStringLiteral("taken/student.pdf"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TRvOutputDialog dialog({}, QStringLiteral("Units"), reports::PageSetup{});
        dialog.SetFileName(folder.File(QStringLiteral("student.pdf")));
        ASSERT_TRUE(QDir(folder.Path()).mkpath(QStringLiteral("taken/student.pdf")));
        bool seen = false;
        dialogs.OnExec = [&](QDialog& box) {
            seen = true;
            box.show();
            auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            EXPECT_NE(label, nullptr);
            if (label == nullptr) {
                return int(QDialog::Rejected);
            }
            EXPECT_EQ(label->layoutDirection(), Qt::RightToLeft);
            const QString text = label->text();
            qsizetype first = 0;
            while (!PlaceOf(*label, first).Inked()) {
                ++first;
            }
            const qsizetype path = text.indexOf(c.path);
            const qsizetype end = path + c.path.size() - 1;
            const Place stop = PlaceOf(*label, text.lastIndexOf(u'.'));
            EXPECT_GT(path, 0);
            // Read right to left, the first character comes first and the full stop last; the
            // guillemets open before the path and close after it; the path itself reads from its
            // root, left to right.
            for (qsizetype i = first + 1; i + 1 < text.size(); ++i) {
                if (const Place at = PlaceOf(*label, i); at.Inked()) {
                    EXPECT_TRUE(PlaceOf(*label, first).BeforeRightToLeft(at)) << i;
                    EXPECT_TRUE(at.BeforeRightToLeft(stop)) << i;
                }
            }
            EXPECT_TRUE(
                PlaceOf(*label, text.indexOf(u'«')).BeforeRightToLeft(PlaceOf(*label, end)));
            EXPECT_TRUE(
                PlaceOf(*label, path).BeforeRightToLeft(PlaceOf(*label, text.indexOf(u'»'))));
            for (qsizetype i = path; i < end; ++i) {
                EXPECT_TRUE(PlaceOf(*label, i).BeforeLeftToRight(PlaceOf(*label, i + 1)))
                    << "the path as typed, at " << i;
            }
            box.hide();
            return int(QDialog::Accepted);
        };
        EXPECT_FALSE(Accept(dialog, c.typed));
        EXPECT_TRUE(seen);
        dialog.hide();
    }
}

TEST(OutputDialog, EachBoxIsNamedForAScreenReaderByItsOwnLabel) {
    TRvOutputDialog dialog({QStringLiteral("Office")}, QStringLiteral("Units"),
                           reports::PageSetup{});
    const struct {
        const char* box;
        const char* name;
    } cases[] = {
        // (A drop-down list's name is its value; its label is told as a relation.)
        {"CopiesBox", "تعداد نسخه"},
        {"FromPageBox", "از صفحه‌ي"},
        {"ToPageBox", "تا صفحه‌ي"},
        {"FileNameEdit", "پرونده‌ي PDF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        // Asks Qt's accessibility layer, the source a screen reader uses, so a label that merely
        // stands beside the box without being tied to it does not count.
        QAccessibleInterface* box =
            QAccessible::queryAccessibleInterface(Child<QWidget>(dialog, c.box));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(QAccessible::Name), QString::fromUtf8(c.name));
    }
}

TEST(OutputFile, TheProposedFileIsNamedAfterTheStudentInAFolderThatExists) {
    testsupport::TempFolder home;
    // The environment belongs to the whole process, so the value is kept and put back at the end
    // for the tests that follow.
    const QByteArray previousHome = qgetenv("HOME");
    qputenv("HOME", home.Path().toUtf8());
    // The file name is itself a content with placeholders, filled from the data row; the caption
    // is there for when no row exists.
    const QByteArray file =
        QStringLiteral("<project><report name=\"R\" caption=\"Units\" file-name=\"{fname} "
                       "{lname}\"><data connection=\"C\"/></report></project>")
            .toUtf8();
    const auto project = reports::ProjectReader::Parse(file, QStringLiteral("t.rav"));
    reports::ReportData data;
    data.columns = QStringList{QStringLiteral("fname"), QStringLiteral("lname")};
    const QDate date(2024, 3, 21);

    // A fresh account without the desktop's folders: the home folder.
    data.rows.push_back({db::Value(QStringLiteral("مريم")), db::Value(QStringLiteral("احمدي"))});
    EXPECT_EQ(reports::OutputFile::Proposed(project.Active(), data, date),
              home.File(QStringLiteral("مريم احمدي.pdf")));
    // With a documents folder: there. A name cannot lead out of it.
    ASSERT_TRUE(QDir(home.Path()).mkdir(QStringLiteral("Documents")));
    // Slashes and the colon become underscores and the leading dots disappear: "../A/B" gives _A_B
    // and "C:D" gives C_D. What remains is a single file name inside Documents.
    data.rows.front() = {db::Value(QStringLiteral("../A/B")), db::Value(QStringLiteral("C:D"))};
    EXPECT_EQ(reports::OutputFile::Proposed(project.Active(), data, date),
              home.File(QStringLiteral("Documents/_A_B C_D.pdf")));
    // No row to take a name from: the caption.
    data.rows.clear();
    EXPECT_EQ(reports::OutputFile::Proposed(project.Active(), data, date),
              home.File(QStringLiteral("Documents/Units.pdf")));
    qputenv("HOME", previousHome);
}

} // namespace
