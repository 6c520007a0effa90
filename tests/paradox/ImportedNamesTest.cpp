// Names kept from an old Paradox table in the Windows code page hold Arabic yeh «ي», alef maksura
// «ى» and kaf «ك»; a Persian keyboard types «ی» and «ک». The tables are written by Debian's
// Paradox library and imported by tabletool; names registered since hold the Persian letters.
// Each window finds either by the other, and shows and stores every name as the table holds it.
#include "PxlibTable.h"
#include "app/Unit1.h"
#include "report/ReportRows.h"
#include "report/Unit5.h"
#include "selection/Unit4.h"
#include "support/RecordingDialogService.h"
#include "support/TableFixture.h"
#include "support/TableTool.h"
#include "support/TempFolder.h"
#include "vcl/TApplication.h"

#include <QDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;
using testsupport::TableFixture;
using T = PxlibTable;

T::Cell Text(const QString& s) {
    return T::Cell{s.toStdString()};
}

// The four tables of an old office: two students of one last name and one whose names end in
// alef maksura, and two courses, in code page 1256.
void WriteOldTables(const QString& folder) {
    T students;
    students.tableName = "stdata";
    students.fields = {T::Long("code"), T::Alpha("fname", 20), T::Alpha("lname", 25),
                       T::Short("entered"), T::Long("nidnumber")};
    students.rows = {{std::int64_t{8101}, Text(u"علي"_s), Text(u"كريمي"_s), std::int64_t{1381},
                      std::int64_t{11}},
                     {std::int64_t{8102}, Text(u"مريم"_s), Text(u"كريمي"_s), std::int64_t{1382},
                      std::int64_t{12}},
                     {std::int64_t{8103}, Text(u"مصطفى"_s), Text(u"موسى"_s), std::int64_t{1383},
                      std::int64_t{13}}};
    T courses;
    courses.tableName = "bdata";
    courses.fields = {T::Long("code"), T::Alpha("name", 30), T::Short("vahed")};
    courses.rows = {{std::int64_t{10}, Text(u"فيزيك پايه"_s), std::int64_t{3}},
                    {std::int64_t{11}, Text(u"كارگاه عمومي"_s), std::int64_t{1}}};
    T selection;
    selection.tableName = "vahed";
    selection.fields = {T::Long("stcode"), T::Long("bcode")};
    T report;
    report.tableName = "show";
    report.fields = {T::Long("code"),   T::Alpha("fname", 20), T::Alpha("lname", 25),
                     T::Long("nid"),    T::Short("enter"),     T::Alpha("bname", 30),
                     T::Short("bvahed")};
    students.Write(folder + u"/STDATA.DB"_s);
    courses.Write(folder + u"/BDATA.DB"_s);
    selection.Write(folder + u"/VAHED.DB"_s);
    report.Write(folder + u"/SHOW.DB"_s);
}

// Persian cannot go through QTest::keyClicks (Latin-1); a key event carrying the character can.
void Type(QWidget* box, const QString& text) {
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

class ImportedNames : public testing::Test {
protected:
    ImportedNames() {
        const QString old = folder.File(u"old"_s);
        QDir().mkpath(old);
        WriteOldTables(old);
        const testsupport::TableTool::Result r =
            testsupport::TableTool::Run({u"import"_s, old, folder.Path()});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        // Registered since, on a Persian keyboard.
        TableFixture::Insert(
            u"stdata.db"_s, u"stdata"_s,
            {{9001, u"علی", u"کاظمی", 1401, 21}, {9002, u"یاسر", u"کاظمی", 1402, 22}});
        TableFixture::Insert(u"bdata.db"_s, u"bdata"_s, {{20, u"ریاضی یک", 3}});
        SelectedCodes.fill(0);
        SelectedCount = 0;
        application.UseDialogs(boxes);
        application.Initialize();
        application.CreateForm(Form1);
        application.CreateForm(Form4);
        application.CreateForm(Form5);
        // The unit selection command: the window shown with its lists loaded.
        Form1->Show();
        QTest::mouseClick(Form1->Button3, Qt::LeftButton);
    }

    testsupport::TempFolder folder;
    testsupport::RecordingDialogService boxes;
    vcl::TApplication application;
};

// Typed key by key: each letter completes to the stored name, which the box then holds, and its
// first names follow.
TEST_F(ImportedNames, TypedInTheOtherLettersTheyCompleteToTheStoredNames) {
    const struct {
        const char* what;
        QString typed;
        QString shown;
        QStringList firstNames;
    } cases[] = {
        {"Persian letters, a name from the code page",
         u"کریمی"_s,
         u"كريمي"_s,
         {u"علي"_s, u"مريم"_s}},
        {"yeh for alef maksura", u"موسی"_s, u"موسى"_s, {u"مصطفى"_s}},
        {"Arabic letters, a name typed in Persian", u"كاظمي"_s, u"کاظمی"_s, {u"علی"_s, u"یاسر"_s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Form4->ComboBox1->SetText({});
        Type(Form4->ComboBox1, c.typed);
        EXPECT_EQ(Form4->ComboBox1->Text(), c.shown);
        EXPECT_EQ(Form4->ComboBox2->Items(), c.firstNames);
    }
}

// Names and courses given whole, as pasted, with no completion to make them the stored spelling:
// the student is found, the course added under its stored name, and the rows stored.
TEST_F(ImportedNames, TheSelectionFindsTheStudentAndTheCourseInEitherLetters) {
    Form4->ComboBox1->SetText(u"کریمی"_s);
    Form4->ComboBox2->SetText(u"على"_s);
    Form4->ComboBox3->SetText(u"فیزیک پایه"_s);
    QTest::mouseClick(Form4->SpeedButton1, Qt::LeftButton);
    Form4->ComboBox3->SetText(u"رياضي يك"_s);
    QTest::mouseClick(Form4->SpeedButton1, Qt::LeftButton);
    EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Texts().join(u'\n').toStdString();
    EXPECT_EQ(Form4->ListBox1->Items(), (QStringList{u"فيزيك پايه            3    واحد"_s,
                                                     u"ریاضی یک            3    واحد"_s}));
    QTest::mouseClick(Form4->Button2, Qt::LeftButton);
    EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Texts().join(u'\n').toStdString();
    EXPECT_EQ(TableFixture::Query(u"vahed.db"_s, u"SELECT stcode, bcode FROM vahed"_s),
              (QList<QList<db::Value>>{{8101, 10}, {8101, 20}}));
}

// The report window's student: its rows carry the names as stored.
TEST_F(ImportedNames, TheReportFindsTheStudentAndKeepsTheStoredNames) {
    TableFixture::Insert(u"vahed.db"_s, u"vahed"_s, {{9002, 11}});
    Form5->ComboBox1->SetText(u"كاظمي"_s);
    Form5->ComboBox2->SetText(u"ياسر"_s);
    ASSERT_TRUE(ReportRows(*Form5->Table1, *Form5->Table2, *Form5->Table3, *Form5->Table4)
                    .Prepare(*Form5->ComboBox1, *Form5->ComboBox2));
    EXPECT_EQ(TableFixture::Query(u"show.db"_s, u"SELECT code, fname, lname, bname FROM show"_s),
              (QList<QList<db::Value>>{{9002, u"یاسر", u"کاظمی", u"كارگاه عمومي"}}));
}

} // namespace
