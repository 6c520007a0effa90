#include "SelectionWindow.h"
#include "app/Unit1.h"
#include "selection/Unit4.h"

#include <QStringList>

namespace {

using Confirm = SelectionWindow;

const QString NameMissing = QStringLiteral("لطفا نام و نام خانوادگي دانشجو را انتخواب کنيد");
const QString NoSuchStudent = QStringLiteral("! دانشجويي با اين نام و نام خانوادگي پيدا نشد");

class ConfirmWithCatalogue : public Confirm {
protected:
    ConfirmWithCatalogue() {
        // Two students share both names: the later one is meant.
        Students({{8101, u"علي", u"رضايي", 1381, 1},
                  {8102, u"مريم", u"رضايي", 1382, 2},
                  {8103, u"علي", u"رضايي", 1383, 3}});
        Courses({{30, u"C", 3}, {10, u"A", 3}, {20, u"B", 3}, {40, u"Twenty", 20}});
    }

    static void Names(const QString& last, const QString& first) {
        Form4->ComboBox1->SetText(last);
        Form4->ComboBox2->SetText(first);
    }

    // Loads the name lists and adds B, C and A, in that order.
    static void ChooseThree() {
        Press(Form1->Button3);
        Names(QStringLiteral("رضايي"), QStringLiteral("علي"));
        Form4->ComboBox2->AddItem(QStringLiteral("علي"));
        for (const char* course : {"B", "C", "A"})
            Add(QString::fromLatin1(course));
    }

    // Everything the operator put together is still there.
    static void ExpectKept(const QString& last, const QString& first) {
        EXPECT_TRUE(Form4->isVisible());
        EXPECT_EQ(Form4->ComboBox1->Text(), last);
        EXPECT_EQ(Form4->ComboBox1->ItemCount(), 3);
        EXPECT_EQ(Form4->ComboBox2->Text(), first);
        EXPECT_EQ(Form4->ComboBox3->ItemCount(), 4);
        EXPECT_EQ(Form4->ListBox1->ItemCount(), 3);
        EXPECT_EQ(Form4->Edit1->Text(), QStringLiteral("9"));
        EXPECT_EQ(Chosen(), (std::vector<std::int32_t>{20, 30, 10}));
    }

    // The cancel's work: hidden, the main window shown, every box, the list, the total and the
    // selection empty.
    static void ExpectEmptied() {
        EXPECT_FALSE(Form4->isVisible());
        EXPECT_TRUE(Form1->isVisible());
        for (const vcl::TComboBox* box : {Form4->ComboBox1, Form4->ComboBox2, Form4->ComboBox3}) {
            EXPECT_EQ(box->Text(), QString()) << box->objectName().toStdString();
            EXPECT_EQ(box->ItemCount(), 0) << box->objectName().toStdString();
        }
        EXPECT_EQ(Form4->ListBox1->ItemCount(), 0);
        EXPECT_EQ(Form4->Edit1->Text(), QString()) << "empty, not 0";
        EXPECT_EQ(Chosen(), std::vector<std::int32_t>{});
    }
};

TEST_F(ConfirmWithCatalogue, StoresTheCoursesInTheOrderOfAcceptanceUnderTheLaterStudent) {
    ChooseThree();
    Press(Form4->Button2);
    EXPECT_EQ(boxes.Texts(), QStringList());
    EXPECT_EQ(Stored(), (Rows{{8103, 20}, {8103, 30}, {8103, 10}}));
    EXPECT_FALSE(Form4->Table3->Active());
    EXPECT_FALSE(Form4->Table1->Active());
    ExpectEmptied();

    // Opened again, the window is fresh and the same courses can be chosen again.
    Press(Form1->Button3);
    EXPECT_EQ(Form4->Edit1->Text(), QStringLiteral("0"));
    EXPECT_EQ(Form4->ListBox1->ItemCount(), 0);
    for (const char* course : {"B", "C", "A"})
        Add(QString::fromLatin1(course));
    EXPECT_EQ(boxes.Texts(), QStringList());
    EXPECT_EQ(Chosen(), (std::vector<std::int32_t>{20, 30, 10}));
}

TEST_F(ConfirmWithCatalogue, WithNothingChosenStoresNothingAndHidesTheWindow) {
    Press(Form1->Button3);
    Names(QStringLiteral("رضايي"), QStringLiteral("مريم"));
    Press(Form4->Button2);
    EXPECT_EQ(boxes.Texts(), QStringList());
    EXPECT_EQ(Stored(), Rows());
    ExpectEmptied();
}

// Without both names, or with names that no student bears, nothing is stored and the window keeps
// everything, so that the operator can correct the name and confirm again.
TEST_F(ConfirmWithCatalogue, RefusesMissingOrUnknownNamesAndKeepsEverything) {
    const struct {
        const char16_t* last;
        const char16_t* first;
        QString message;
    } cases[] = {
        {u"", u"علي", NameMissing},
        {u"رضايي", u"", NameMissing},
        {u"", u"", NameMissing},
        {u"رضايي", u"حسن", NoSuchStudent},
        {u"رضايي ", u"علي", NoSuchStudent}, // a blank after the last name
        {u"علي", u"رضايي", NoSuchStudent},  // the two names swapped
        {u" ", u" ", NoSuchStudent},        // blanks are not empty
    };
    ChooseThree();
    for (const auto& c : cases) {
        const QString last = QString::fromUtf16(c.last);
        const QString first = QString::fromUtf16(c.first);
        SCOPED_TRACE((last + u'/' + first).toStdString());
        boxes.Clear();
        Names(last, first);
        Press(Form4->Button2);
        EXPECT_EQ(boxes.Texts(), QStringList{c.message});
        EXPECT_EQ(Stored(), Rows());
        ExpectKept(last, first);
    }

    Names(QStringLiteral("رضايي"), QStringLiteral("مريم"));
    boxes.Clear();
    Press(Form4->Button2);
    EXPECT_EQ(boxes.Texts(), QStringList());
    EXPECT_EQ(Stored(), (Rows{{8102, 20}, {8102, 30}, {8102, 10}}));
    ExpectEmptied();
}

// Each opening has a ceiling of its own, and the table only grows: a course stored before for the
// same student is stored again.
TEST_F(ConfirmWithCatalogue, TwoConfirmsFromTwoOpeningsAreBothStored) {
    for (int opening = 0; opening < 2; ++opening) {
        Press(Form1->Button3);
        Add(QStringLiteral("Twenty"));
        Names(QStringLiteral("رضايي"), QStringLiteral("مريم"));
        Press(Form4->Button2);
    }
    EXPECT_EQ(boxes.Texts(), QStringList());
    EXPECT_EQ(Stored(), (Rows{{8102, 40}, {8102, 40}}));
}

TEST_F(ConfirmWithCatalogue, CancelEmptiesTheWindowAndStoresNothing) {
    ChooseThree();
    Press(Form4->Button1);
    EXPECT_EQ(boxes.Texts(), QStringList());
    EXPECT_EQ(Stored(), Rows());
    ExpectEmptied();
}

} // namespace
