/*
 * Checks what a click on the add button does to the selection window, given a typed course name,
 * the codes already chosen and the text of the total. A case puts rows into the course table, sets
 * the selection and the total, calls Add, then compares the message boxes, the chosen codes, the
 * total and the list lines. The add walks the course table in order, so two rows of one name are
 * two attempts, and the second sees the code and total left by the first. A total that is no
 * number, or a row without units, ends that walk with an error box.
 */
#include "SelectionWindow.h"
#include "selection/Unit4.h"

#include <QStringList>

namespace {

using TheAdd = SelectionWindow;

// The boxes are compared with these texts character for character, so a change of spelling in the
// window has to be made here as well.
const QString AlreadyChosen = QStringLiteral("! اين درس انتخاب شدده است");
const QString OverTheCeiling = QStringLiteral("بيشتر از حد نصاب است");
const QString SelectionFull = QStringLiteral("! بيش از 12 درس نمي توان انتخاب کرد");
const QString NoSuchCourse = QStringLiteral("!چنين درسي در بانک دروس وجود ندارد");

// The course table of every case, in table order: (code, name, units).
const Rows Catalogue = {
    {1, u"Twenty", 20}, {2, u"One", 1},      {3, u"Three", 3},      {4, u"Two", 2},
    {0, u"Nought", 1},  {7, u"Shared", 2},   {8, u"Shared", 3},     {9, u"Late", 1},
    {10, u"Late", 2},   {11, u"فيزيک 1", 2}, {12, u"Negative", -4},
};

// One click on add: the state before it, the course name typed, and everything that must hold
// after it. The total is text and not a number, so that odd spellings can be put into the box.
struct Case {
    const char* what;
    std::vector<std::int32_t> chosen; // accepted before the add
    QString total;                    // the text of Edit1 before the add
    QString course;
    QStringList messages;
    std::vector<std::int32_t> chosenAfter;
    QString totalAfter;
    QStringList linesAdded;
};

TEST_F(TheAdd, AcceptsOrRefusesEachMatchingCourse) {
    Courses(Catalogue);
    // Twelve codes that no row of the catalogue has fill the selection without making any
    // catalogue course count as already chosen.
    const std::vector<std::int32_t> twelve = {101, 102, 103, 104, 105, 106,
                                              107, 108, 109, 110, 111, 112};
    const std::vector<std::int32_t> eleven(twelve.begin(), twelve.end() - 1);
    // The sum decides: 18 + 3 = 21 is refused, 18 + 2 = 20 is accepted. For two rows of one name
    // the total is carried on: from 4, Shared gives 4 + 2 = 6 and then 6 + 3 = 9; from 18, the
    // first Late gives 19 and the second would give 21. "$10" reads as 16, so 3 units make 19.
    const Case cases[] = {
        {"20 units on 0", {}, "0", "Twenty", {}, {1}, "20", {"Twenty            20    واحد"}},
        {"1 unit on 20", {1}, "20", "One", {OverTheCeiling}, {1}, "20", {}},
        {"3 units on 18", {}, "18", "Three", {OverTheCeiling}, {}, "18", {}},
        {"2 units on 18, the exact line",
         {},
         "18",
         "فيزيک 1",
         {},
         {11},
         "20",
         {"فيزيک 1            2    واحد"}},
        {"already chosen", {5, 3}, "3", "Three", {AlreadyChosen}, {5, 3}, "3", {}},
        {"code 0 counts as chosen in an empty slot",
         {},
         "0",
         "Nought",
         {AlreadyChosen},
         {},
         "0",
         {}},
        {"a name no course has", {}, "0", "Shar", {NoSuchCourse}, {}, "0", {}},
        {"a blank after the name", {}, "0", "Three ", {NoSuchCourse}, {}, "0", {}},
        {"two of one name, both accepted in one click",
         {},
         "4",
         "Shared",
         {},
         {7, 8},
         "9",
         {"Shared            2    واحد", "Shared            3    واحد"}},
        {"two of one name, the first chosen: the second is refused with it",
         {7},
         "2",
         "Shared",
         {AlreadyChosen, AlreadyChosen},
         {7},
         "2",
         {}},
        {"two of one name, only the second chosen: the first is accepted",
         {10},
         "2",
         "Late",
         {AlreadyChosen},
         {10, 9},
         "3",
         {"Late            1    واحد"}},
        {"two of one name, the second over the total the first wrote",
         {},
         "18",
         "Late",
         {OverTheCeiling},
         {9},
         "19",
         {"Late            1    واحد"}},
        {"a total typed by hand", {}, "5", "Three", {}, {3}, "8", {"Three            3    واحد"}},
        {"a total in hexadecimal",
         {},
         "$10",
         "Three",
         {},
         {3},
         "19",
         {"Three            3    واحد"}},
        {"negative units lower the total",
         {},
         "20",
         "Negative",
         {},
         {12},
         "16",
         {"Negative            -4    واحد"}},
        {"the highest total and one unit more",
         {},
         "2147483647",
         "One",
         {OverTheCeiling},
         {},
         "2147483647",
         {}},
        {"a 13th course", twelve, "12", "One", {SelectionFull}, twelve, "12", {}},
        {"a 13th course over the ceiling: the ceiling speaks first",
         twelve,
         "20",
         "One",
         {OverTheCeiling},
         twelve,
         "20",
         {}},
        {"a 12th and a 13th course in one click",
         eleven,
         "11",
         "Late",
         {SelectionFull},
         [&] {
             // Late with code 9 takes the last free slot and makes the total 11 + 1 = 12. Late
             // with code 10 would only reach 14, so the full selection refuses it and not the
             // ceiling.
             auto after = eleven;
             after.push_back(9);
             return after;
         }(),
         "12",
         {"Late            1    واحد"}},
    };
    // All cases share one window and one course table, so the selection, list, total and recorded
    // boxes are set anew each time.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Choose(c.chosen);
        Form4->ListBox1->Clear();
        // A line from before shows that an add appends to the list and that a refused add leaves
        // it alone.
        Form4->ListBox1->AddItem(QStringLiteral("earlier line"));
        Form4->Edit1->SetText(c.total);
        boxes.Clear();

        Add(c.course);

        EXPECT_EQ(boxes.Texts(), c.messages);
        // The order counts too: an accepted code goes behind those already there, as in {10, 9}.
        EXPECT_EQ(Chosen(), c.chosenAfter);
        EXPECT_EQ(Form4->Edit1->Text(), c.totalAfter);
        EXPECT_EQ(Form4->ListBox1->Items(), QStringList{"earlier line"} + c.linesAdded);
        EXPECT_FALSE(Form4->Table2->Active()) << "the walk closes the course table";
    }
}

// A total that is no whole number stops the add at the first matching row, before anything is
// recorded and without the no-such-course message; once the total is a number again adds work.
TEST_F(TheAdd, ATotalThatIsNoWholeNumberStopsTheAddAndChangesNothing) {
    // Two rows match, so a single box below shows that the walk stopped at the first of them
    // instead of failing once for each.
    Courses({{7, u"Shared", 2}, {8, u"Shared", 3}});
    // The last text is one more than the largest 32-bit signed integer, and " 3 " is a number only
    // without its blanks.
    for (const QString& total : {QString(), QStringLiteral("abc"), QStringLiteral("2.5"),
                                 QStringLiteral(" 3 "), QStringLiteral("2147483648")}) {
        SCOPED_TRACE(total.toStdString());
        Choose({5});
        Form4->ListBox1->Clear();
        Form4->Edit1->SetText(total);
        boxes.Clear();

        Add(QStringLiteral("Shared"));

        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_EQ(boxes.Boxes()[0].kind, vcl::DialogService::Box::Error);
        EXPECT_EQ(boxes.Boxes()[0].text,
                  QStringLiteral("'%1' is not a valid integer value.").arg(total));
        // Code 5 was put there by Choose, so the failed add must neither add to the selection nor
        // empty it.
        EXPECT_EQ(Chosen(), std::vector<std::int32_t>{5});
        EXPECT_EQ(Form4->Edit1->Text(), total);
        EXPECT_EQ(Form4->ListBox1->ItemCount(), 0);
        EXPECT_EQ(DuplicateFound, 0);

        // The same window is used on, which shows that the error left nothing behind that blocks
        // the next add: 0 + 2 + 3 gives the 5 expected below.
        Form4->Edit1->SetText(QStringLiteral("0"));
        boxes.Clear();
        Add(QStringLiteral("Shared"));
        EXPECT_EQ(boxes.Texts(), QStringList());
        EXPECT_EQ(Chosen(), (std::vector<std::int32_t>{5, 7, 8}));
        EXPECT_EQ(Form4->Edit1->Text(), QStringLiteral("5"));
    }
}

// A course refused by the ceiling is accepted by a later add once the total leaves room.
TEST_F(TheAdd, ACourseRefusedByTheCeilingIsAcceptedOnceTheTotalIsLowered) {
    Courses(Catalogue);
    Form4->Edit1->SetText(QStringLiteral("18"));
    Add(QStringLiteral("Three"));
    EXPECT_EQ(boxes.Texts(), QStringList{OverTheCeiling});
    // 18 + 3 = 21 was over the ceiling, while 17 + 3 = 20 just fits.
    Form4->Edit1->SetText(QStringLiteral("17"));
    Add(QStringLiteral("Three"));
    // The boxes are not cleared between the two adds, so the one message is still the first add's
    // and the second add was silent.
    EXPECT_EQ(boxes.Texts(), QStringList{OverTheCeiling});
    EXPECT_EQ(Chosen(), std::vector<std::int32_t>{3});
    EXPECT_EQ(Form4->Edit1->Text(), QStringLiteral("20"));
}

// An error of the course table itself ends the add at its row: what was accepted before stays.
TEST_F(TheAdd, ACourseWithoutUnitsEndsTheAddAfterTheCoursesBeforeIt) {
    // The middle row has null units. Code 7 is accepted first and makes the total 2, code 8 raises
    // the error, and code 9 would fit but is not reached.
    Courses({{7, u"Shared", 2}, {8, u"Shared", db::Value()}, {9, u"Shared", 1}});
    Form4->Edit1->SetText(QStringLiteral("0"));
    Add(QStringLiteral("Shared"));
    EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral(
                                 "Could not convert variant of type (Null) into type (Integer)")});
    EXPECT_EQ(Chosen(), std::vector<std::int32_t>{7});
    EXPECT_EQ(Form4->Edit1->Text(), QStringLiteral("2"));
    EXPECT_EQ(Form4->ListBox1->ItemCount(), 1);
    EXPECT_TRUE(Form4->Table2->Active()) << "left open at the row of the error";
}

} // namespace
