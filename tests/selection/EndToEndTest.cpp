/*
 * Runs the whole program once, from registering students and courses to the stored selection, with
 * simulated mouse and keyboard input. The steps are queued on a timer before RunProject1 is called
 * and run in its event loop, while a second timer answers the message boxes that would otherwise
 * hold them up. What the windows show is copied into local variables during the run; these and the
 * table files are checked after RunProject1 has returned.
 */
#include "app/Project1.h"
#include "app/Unit1.h"
#include "catalogue/Unit2.h"
#include "catalogue/Unit3.h"
#include "selection/Unit4.h"
#include "support/OperatorSteps.h"
#include "support/TableFixture.h"
#include "support/TableTool.h"
#include "support/TempFolder.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using testsupport::Press;
using testsupport::RegisterCourse;
using testsupport::RegisterStudent;
using testsupport::Type;

// Picks an entry of a combo box from its drop-down list with the mouse.
void Pick(QComboBox* box, const QString& entry) {
    // findText gives -1 for a missing entry. The assertion then leaves only this helper, and the
    // caller's steps go on.
    const int index = box->findText(entry);
    ASSERT_GE(index, 0) << entry.toStdString();
    // The list has to be open before the click, since the entry's place is taken from the laid-out
    // view.
    box->showPopup();
    QAbstractItemView* list = box->view();
    const QRect where = list->visualRect(list->model()->index(index, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, where.center());
}

// Answers every real message box of the run with "OK", noting its text.
class BoxAnswerer {
public:
    BoxAnswerer() {
        // A modal box runs an event loop of its own, in which this timer still fires, so the box
        // is closed although the step that raised it is waiting.
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                // The text is noted before the click, because the click ends the box.
                texts << box->text();
                box->button(QMessageBox::Ok)->click();
            }
        });
        timer_.start(10);
    }
    QStringList texts;

private:
    // Declared after texts and so destroyed before it: no tick can reach a list that is already
    // gone.
    QTimer timer_;
};

using testsupport::TableTool;

// The office's day: two students and three courses registered, one student's courses chosen up
// to the ceiling of 20 units and confirmed, all through the program's own windows and boxes.
TEST(EndToEnd, ASelectionPutTogetherInTheWindowsLandsInTheSelectionTable) {
    // The folder comes before the tables, which are read back from it at the end.
    testsupport::TempFolder folder;
    testsupport::TableFixture::CreateDefaultTables();
    // The selection is global and would otherwise still hold what an earlier test in the same
    // process left there.
    SelectedCodes.fill(0);
    SelectedCount = 0;
    BoxAnswerer answerer;
    QStringList firstNames;
    QStringList lines;
    QString total;

    QTimer::singleShot(0, [&] {
        RegisterStudent(QStringLiteral("8101"), QStringLiteral("علي"), QStringLiteral("رضايي"));
        RegisterStudent(QStringLiteral("8102"), QStringLiteral("مريم"), QStringLiteral("رضايي"));
        RegisterCourse(QStringLiteral("11"), QStringLiteral("رياضي 1"), QStringLiteral("8"));
        RegisterCourse(QStringLiteral("12"), QStringLiteral("فيزيک 1"), QStringLiteral("12"));
        RegisterCourse(QStringLiteral("13"), QStringLiteral("شيمي"), QStringLiteral("3"));

        Press(Form1->Button3);
        Form4->ComboBox1->setFocus();
        Type(Form4->ComboBox1, QStringLiteral("رضايي"));
        // Read before the pick, to see what the typed last name alone brought up.
        firstNames = Form4->ComboBox2->Items();
        Pick(Form4->ComboBox2, QStringLiteral("مريم"));
        Type(Form4->ComboBox3, QStringLiteral("رياضي 1"));
        Press(Form4->SpeedButton1);
        Pick(Form4->ComboBox3, QStringLiteral("فيزيک 1"));
        Press(Form4->SpeedButton1);
        Pick(Form4->ComboBox3, QStringLiteral("شيمي"));
        Press(Form4->SpeedButton1); // 23 units: refused
        // Taken after the refused third add, so the list and the total also show that it changed
        // nothing.
        lines = Form4->ListBox1->Items();
        total = Form4->Edit1->Text();
        Press(Form4->Button2);
        Press(Form1->Button4);
    });
    ASSERT_EQ(RunProject1(), 0);

    EXPECT_EQ(firstNames, (QStringList{"علي", "مريم"}));
    EXPECT_EQ(lines,
              (QStringList{"رياضي 1            8    واحد", "فيزيک 1            12    واحد"}));
    EXPECT_EQ(total, QStringLiteral("20"));
    EXPECT_EQ(answerer.texts, QStringList{"بيشتر از حد نصاب است"});
    // 8 + 12 = 20 units were accepted and 3 more refused, so course 13 has no row. Both rows carry
    // 8102, the student picked by first name among two with the same last name.
    EXPECT_EQ(TableTool::Dump(folder.File(QStringLiteral("vahed.db"))),
              QStringLiteral("8102\t11\n8102\t12\n"));
    EXPECT_EQ(TableTool::Dump(folder.File(QStringLiteral("stdata.db"))),
              QStringLiteral("8101\tعلي\tرضايي\t1402\t55\n8102\tمريم\tرضايي\t1402\t55\n"));
}

} // namespace
