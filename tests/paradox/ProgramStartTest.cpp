/*
 * Imports the old office tables into a temporary folder with the tool, run as a process of its
 * own, then runs the whole program in this process and compares the names in its combo boxes with
 * those of the old tables. RunProject1 holds the thread until the program ends, so a timer queued
 * beforehand does the clicking from inside its event loop. The lambda copies the lists into
 * locals, and the checks on them wait until the program has returned.
 */
#include "app/Project1.h"
#include "app/Unit1.h"
#include "report/Unit5.h"
#include "selection/Unit4.h"
#include "support/RecordingDialogService.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TEST(ImportedTables, TheProgramStartsOnThemAndListsTheImportedNames) {
    testsupport::TempFolder folder;
    QProcess import;
    import.start(
        QStringLiteral(UNITSEL_TABLETOOL),
        {QStringLiteral("import"), QStringLiteral(PARADOX_FIXTURES "/office"), folder.Path()});
    ASSERT_TRUE(import.waitForFinished(60000));
    // Fatal, so the program does not start on tables that were never written; the tool's own error
    // text becomes the failure message.
    ASSERT_EQ(import.exitCode(), 0) << import.readAllStandardError().toStdString();

    testsupport::RecordingDialogService boxes;
    QStringList selectionLastNames, courseNames, reportLastNames;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        // Form4's lists are read only after Button3 and Form5's only after Button5; Button4 comes
        // last, when the lists are already copied.
        QTest::mouseClick(Form1->Button3, Qt::LeftButton);
        selectionLastNames = Form4->ComboBox1->Items();
        courseNames = Form4->ComboBox3->Items();
        QTest::mouseClick(Form1->Button5, Qt::LeftButton);
        reportLastNames = Form5->ComboBox1->Items();
        QTest::mouseClick(Form1->Button4, Qt::LeftButton);
    });
    timer.start(0);
    EXPECT_EQ(RunProject1({.dialogs = &boxes,
                           .exeName = QStringLiteral("/opt/unit/Project1"),
                           .database = {},
                           .timeout = {}}),
              0);
    EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Texts().join(u'\n').toStdString();

    // In the old table's order, Arabic yeh and kaf as the old files hold them.
    const QStringList lastNames{QStringLiteral("محمدي"),  QStringLiteral("كريمي"),
                                QStringLiteral("چگيني"),  QStringLiteral("گودرزي"),
                                QStringLiteral("کياني"),  QStringLiteral("محمدي"),
                                QStringLiteral("بي نام"), QStringLiteral("احمدي")};
    EXPECT_EQ(selectionLastNames, lastNames);
    EXPECT_EQ(reportLastNames, lastNames);
    EXPECT_EQ(courseNames,
              (QStringList{QStringLiteral("رياضي عمومي 1"), QStringLiteral("فيزيک پايه"),
                           QStringLiteral("برنامه سازي کامپيوتر"), QStringLiteral("زبان فارسي"),
                           QStringLiteral("تربيت بدني"), QStringLiteral("آمار و احتمال")}));
}

} // namespace
