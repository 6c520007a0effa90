// The whole program in-process with its real boxes: registering students and courses from the
// main window, as the operator does it, and finding the rows with tabletool.
#include "app/Project1.h"
#include "app/Unit1.h"
#include "catalogue/Unit2.h"
#include "catalogue/Unit3.h"
#include "support/OperatorSteps.h"
#include "support/TableFixture.h"
#include "support/TableTool.h"
#include "support/TempFolder.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

struct SeenBox {
    QString title;
    QString text;
    QMessageBox::Icon icon;
    friend bool operator==(const SeenBox&, const SeenBox&) = default;
};

void PrintTo(const SeenBox& box, std::ostream* os) {
    *os << "{" << box.title.toStdString() << ", " << box.text.toStdString() << ", icon "
        << static_cast<int>(box.icon) << "}";
}

// Answers every message box that comes up, as the operator would, noting what it showed.
class Operator : public QObject {
public:
    Operator() {
        connect(&poll_, &QTimer::timeout, this, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || !box->isVisible())
                return;
            seen.push_back({box->windowTitle(), box->text(), box->icon()});
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        });
        poll_.start(5);
    }
    std::vector<SeenBox> seen;

private:
    QTimer poll_;
};

using testsupport::Press;
using testsupport::Type;

// Empties a box as the operator does: select all, delete.
void Erase(QWidget* box) {
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Delete);
}

using testsupport::TableTool;

TEST(RegistrationRun, StudentsAndCoursesRegisteredFromTheMainWindowAreInTheTables) {
    testsupport::TempFolder folder;
    testsupport::TableFixture::CreateDefaultTables();
    Operator op;

    QTimer::singleShot(0, [] {
        // A student, first confirmed with the birth-certificate number missing.
        Press(Form1->Button1);
        ASSERT_TRUE(Form2->isVisible());
        Type(Form2->Edit1, QStringLiteral("8101"));
        Type(Form2->Edit2, QStringLiteral("علي"));
        Type(Form2->Edit3, QStringLiteral("رضايي"));
        Type(Form2->Edit4, QStringLiteral("1381"));
        Press(Form2->Button2);
        EXPECT_TRUE(Form2->isVisible());
        Type(Form2->Edit5, QStringLiteral("4520"));
        Press(Form2->Button2);
        EXPECT_FALSE(Form2->isVisible());
        QApplication::processEvents();
        EXPECT_EQ(QApplication::activeWindow(), Form1);

        // The same number again is refused; cancel leaves the table as it was.
        Press(Form1->Button1);
        EXPECT_EQ(Form2->Edit1->Text(), QString());
        Type(Form2->Edit1, QStringLiteral("8101"));
        Type(Form2->Edit2, QStringLiteral("مريم"));
        Type(Form2->Edit3, QStringLiteral("احمدي"));
        Type(Form2->Edit4, QStringLiteral("1382"));
        Type(Form2->Edit5, QStringLiteral("77"));
        Press(Form2->Button2);
        EXPECT_TRUE(Form2->isVisible());
        Press(Form2->Button1);
        EXPECT_FALSE(Form2->isVisible());

        // A course whose units are first typed in words, then corrected.
        Press(Form1->Button2);
        ASSERT_TRUE(Form3->isVisible());
        Type(Form3->Edit1, QStringLiteral("11"));
        Type(Form3->Edit2, QStringLiteral("رياضي 1"));
        Type(Form3->Edit3, QStringLiteral("سه"));
        Press(Form3->Button2);
        EXPECT_TRUE(Form3->isVisible());
        Erase(Form3->Edit3);
        Type(Form3->Edit3, QStringLiteral("3"));
        Press(Form3->Button2);
        EXPECT_FALSE(Form3->isVisible());

        // A second course of the same name.
        Press(Form1->Button2);
        Type(Form3->Edit1, QStringLiteral("12"));
        Type(Form3->Edit2, QStringLiteral("رياضي 1"));
        Type(Form3->Edit3, QStringLiteral("4"));
        Press(Form3->Button2);
        EXPECT_FALSE(Form3->isVisible());

        Press(Form1->Button4);
    });
    EXPECT_EQ(RunProject1({.dialogs = nullptr,
                           .exeName = QStringLiteral("/opt/unit/Project1"),
                           .database = {},
                           .timeout = {}}),
              0);

    const QString title = QStringLiteral("Project1");
    EXPECT_EQ(
        op.seen,
        (std::vector<SeenBox>{
            {title, QStringLiteral("!!لطفا اطلاعات را کامل کنيد"), QMessageBox::NoIcon},
            {title, QStringLiteral("!! دانشجويي با اين کد قبلا ثبت شده است"), QMessageBox::NoIcon},
            {title, QStringLiteral("Invalid value for field 'vahed'"), QMessageBox::Critical},
        }));
    EXPECT_EQ(TableTool::Dump(folder.File(QStringLiteral("stdata.db"))),
              QStringLiteral("8101\tعلي\tرضايي\t1381\t4520\n"));
    EXPECT_EQ(TableTool::Dump(folder.File(QStringLiteral("bdata.db"))),
              QStringLiteral("11\tرياضي 1\t3\n12\tرياضي 1\t4\n"));
}

} // namespace
