// The student and the course registration windows, driven through their buttons with every box
// recorded. The two windows are twins: each test runs its cases over both.
#include "Desk.h"
#include "app/Unit1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

using cataloguetest::Desk;
using cataloguetest::Fill;
using cataloguetest::Press;
using cataloguetest::RegistrationWindow;
using cataloguetest::Rows;
using cataloguetest::Stored;
using cataloguetest::Texts;
using cataloguetest::Which;
using Box = vcl::DialogService::Box;
using Record = testsupport::RecordingDialogService::Record;

// The exact record expected of a run of equal message boxes. Comparing whole vectors checks the
// number of boxes, their kind, caption and text at once, and that no other box came between them.
std::vector<Record> Messages(int count, const QString& text) {
    return std::vector<Record>(static_cast<std::size_t>(count),
                               Record{Box::Message, QStringLiteral("Project1"), text});
}

// The error box adds its full stop only after a letter or a digit, so not after a quote mark or a
// parenthesis.
std::vector<Record> ErrorBox(const QString& text) {
    return {{Box::Error, QStringLiteral("Project1"), text}};
}

// A row of each table whose code no case types.
const Rows OtherStudent{{8100, u"علي", u"رضايي", 1380, 1}};
const Rows OtherCourse{{10, u"رياضي 1", 3}};

// A complete set of texts in which only the code is left to the case, so that whatever the confirm
// does differently comes from the code. The other texts convert without error in either window.
QStringList Typed(Which which, const QString& code) {
    if (which == Which::Student)
        return {code, "مريم", "احمدي", "1382", "4520"};
    return {code, "فيزيک 1", "3"};
}

// Number boxes take a leading blank and store the number, so " 8101" becomes 8101, while a name of
// blanks counts as filled in and is stored as typed. Names may repeat those of another row; only
// the code has to be new.
TEST(RegistrationWindows, AFullRegistrationStoresOneRowAndGoesBackToTheMainWindow) {
    const struct {
        const char* what;
        Which which;
        Rows stored;
        QStringList typed;
        QList<db::Value> added; // as the fields convert the typed texts
    } cases[] = {
        {"student, empty table",
         Which::Student,
         {},
         {"8101", "علي", "رضايي", "1381", "4520"},
         {8101, u"علي", u"رضايي", 1381, 4520}},
        {"student with leading blanks, a first name of blanks and another's names",
         Which::Student,
         OtherStudent,
         {" 8101", "  ", "رضايي", "1381", " 77"},
         {8101, u"  ", u"رضايي", 1381, 77}},
        {"course, empty table", Which::Course, {}, {"11", "رياضي 1", "3"}, {11, u"رياضي 1", 3}},
        {"course named as another, of any number of units",
         Which::Course,
         OtherCourse,
         {"12", "رياضي 1", "25"},
         {12, u"رياضي 1", 25}},
    };
    for (const auto& c : cases) {
        // A new Desk for each case gives it fresh tables and an empty record of boxes, so no case
        // sees what an earlier one left.
        Desk desk(c.which, c.stored);
        const RegistrationWindow w = desk.Window(c.which);
        Fill(w, c.typed);
        Press(w.confirm);

        EXPECT_TRUE(desk.boxes.Boxes().empty()) << c.what;
        // The query orders by rowid, so the new row is expected after the stored ones, and the
        // stored ones unchanged.
        EXPECT_EQ(Stored(w), c.stored + Rows{c.added}) << c.what;
        EXPECT_FALSE(w.table->Active()) << c.what << ": a registration closes its table";
        EXPECT_FALSE(w.form->isVisible()) << c.what;
        EXPECT_TRUE(Form1->isVisible()) << c.what;
        // The change of active window arrives through events, so they are processed before Qt is
        // asked which window is active.
        QApplication::processEvents();
        EXPECT_EQ(QApplication::activeWindow(), Form1) << c.what;
        // Shown again because the next registration must start with empty boxes.
        w.form->Show();
        EXPECT_EQ(Texts(w), QStringList(w.boxes.size(), QString())) << c.what;
    }
}

// Each window is tried with each of its boxes empty in turn and then with all of them empty: six
// typings for the student's five boxes, four for the course's three.
TEST(RegistrationWindows, AnEmptyBoxGivesOneMessageWhicheverBoxAndChangesNothing) {
    for (const Which which : {Which::Student, Which::Course}) {
        const QStringList full = Typed(which, QStringLiteral("42"));
        QList<QStringList> typings;
        for (qsizetype i = 0; i < full.size(); ++i) {
            QStringList one = full;
            one[i].clear();
            typings << one;
        }
        // With everything empty there must still be a single message, not one for each box.
        typings << QStringList(full.size(), QString());

        // The table holds the typed code: a scan would show a message of its own.
        const Rows stored =
            which == Which::Student ? Rows{{42, u"a", u"b", 1, 1}} : Rows{{42, u"a", 1}};
        for (const QStringList& typed : typings) {
            Desk desk(which, stored);
            const RegistrationWindow w = desk.Window(which);
            const std::string what = w.name + " [" + typed.join(u'|').toStdString() + "]";
            Fill(w, typed);
            Press(w.confirm);

            // One equal message is the whole record: the confirm stopped at the check for empty
            // boxes and did not go on to the scan, which would have found code 42.
            EXPECT_EQ(desk.boxes.Boxes(), Messages(1, w.incomplete)) << what;
            EXPECT_EQ(Texts(w), typed) << what;
            EXPECT_EQ(Stored(w), stored) << what;
            EXPECT_TRUE(w.form->isVisible()) << what;
        }
    }
}

// The scan goes on after a match. With codes 42, 7 and 42 stored, typing "42" gives two messages,
// the second from a row that does not follow the first directly. Codes are compared as numbers,
// not as texts: " 42" meets 42, and "$B" is hexadecimal for 11 and meets 11.
TEST(RegistrationWindows, AKnownCodeGivesOneMessagePerMatchingRowAndStoresNothing) {
    const struct {
        const char* what;
        Which which;
        Rows stored;
        QString code;
        int messages;
    } cases[] = {
        {"student code held by two rows",
         Which::Student,
         {{42, u"a", u"b", 1, 1}, {7, u"c", u"d", 1, 1}, {42, u"e", u"f", 1, 1}},
         "42",
         2},
        {"student code with a leading blank", Which::Student, {{42, u"a", u"b", 1, 1}}, " 42", 1},
        {"course code held by two rows", Which::Course, {{11, u"a", 3}, {11, u"b", 2}}, "11", 2},
        {"course code in hexadecimal", Which::Course, {{11, u"a", 3}}, "$B", 1},
    };
    for (const auto& c : cases) {
        Desk desk(c.which, c.stored);
        const RegistrationWindow w = desk.Window(c.which);
        const QStringList typed = Typed(c.which, c.code);
        Fill(w, typed);
        Press(w.confirm);

        EXPECT_EQ(desk.boxes.Boxes(), Messages(c.messages, w.codeTaken)) << c.what;
        // The refusal must leave the rows as they were, and the texts in the boxes so that the
        // operator can change the code alone.
        EXPECT_EQ(Stored(w), c.stored) << c.what;
        EXPECT_EQ(Texts(w), typed) << c.what;
        EXPECT_TRUE(w.form->isVisible()) << c.what;
    }
}

// The typed code is converted inside the scan, at its first row, before any comparison: so only
// when the table has rows, and with no duplicate message before the error.
TEST(RegistrationWindows, AnErrorInTheScanEndsTheConfirmAndStoresNothing) {
    const struct {
        const char* what;
        Which which;
        Rows stored;
        QString code;
        QString error;
    } cases[] = {
        {"student, trailing blank",
         Which::Student,
         {{42, u"a", u"b", 1, 1}, {42, u"c", u"d", 1, 1}},
         "42 ",
         "'42 ' is not a valid integer value."},
        {"student, letters", Which::Student, OtherStudent, "abc",
         "'abc' is not a valid integer value."},
        {"student, blanks only", Which::Student, OtherStudent, "   ",
         "'   ' is not a valid integer value."},
        {"course, letter and digit", Which::Course, OtherCourse, "A1",
         "'A1' is not a valid integer value."},
        {"course, a stored code that is no number",
         Which::Course,
         {{u"x", u"a", 3}},
         "11",
         // The message as the conversion gives it, then the field and the file that hold it.
         "Could not convert variant of type (String) into type (Double)\nField: code\nFile: %1."},
    };
    for (const auto& c : cases) {
        Desk desk(c.which, c.stored);
        const RegistrationWindow w = desk.Window(c.which);
        const QStringList typed = Typed(c.which, c.code);
        Fill(w, typed);
        Press(w.confirm);

        const QString error =
            c.error.contains(u"%1")
                ? c.error.arg(QDir::current().absoluteFilePath(QStringLiteral("bdata.db")))
                : c.error;
        EXPECT_EQ(desk.boxes.Boxes(), ErrorBox(error)) << c.what;
        EXPECT_EQ(Stored(w), c.stored) << c.what;
        EXPECT_EQ(Texts(w), typed) << c.what;
        EXPECT_TRUE(w.form->isVisible()) << c.what;
    }
}

// A field that refuses its text stops the confirm there, with the table left open and the row
// not stored; once the operator corrects the text the next confirm stores exactly the new row.
// With rows in the table, a row left pending by the failure would meet the next duplicate scan.
TEST(RegistrationWindows, AFieldThatRefusesItsTextStopsTheConfirmUntilTheTextIsCorrected) {
    // The number in box is the index, within the window's boxes, of the text to correct, and added
    // is the row expected after the correction. The cases with a bad code use an empty table on
    // purpose: with rows present the scan would convert the code first and fail with its own
    // message, before any field was set.
    const struct {
        const char* what;
        Which which;
        Rows stored;
        QStringList typed;
        QString error;
        int box;
        QString corrected;
        QList<db::Value> added;
    } cases[] = {
        {"student code of letters, empty table",
         Which::Student,
         {},
         {"abc", "مريم", "احمدي", "1382", "4520"},
         "Invalid value for field \'code\'",
         0,
         "8102",
         {8102, u"مريم", u"احمدي", 1382, 4520}},
        {"student code with a trailing blank, empty table",
         Which::Student,
         {},
         {"42 ", "مريم", "احمدي", "1382", "4520"},
         "Invalid value for field \'code\'",
         0,
         "42",
         {42, u"مريم", u"احمدي", 1382, 4520}},
        {"year of entry of letters",
         Which::Student,
         OtherStudent,
         {"8102", "مريم", "احمدي", "abc", "4520"},
         "Invalid value for field \'entered\'",
         3,
         "1382",
         {8102, u"مريم", u"احمدي", 1382, 4520}},
        {"birth-certificate number ending in a letter",
         Which::Student,
         OtherStudent,
         {"8102", "مريم", "احمدي", "1382", "12a"},
         "Invalid value for field \'nidnumber\'",
         4,
         "12",
         {8102, u"مريم", u"احمدي", 1382, 12}},
        {"course code with a letter, empty table",
         Which::Course,
         {},
         {"A1", "فيزيک 1", "3"},
         "Invalid value for field \'code\'",
         0,
         "12",
         {12, u"فيزيک 1", 3}},
        {"units in words",
         Which::Course,
         OtherCourse,
         {"12", "فيزيک 1", "سه"},
         "Invalid value for field \'vahed\'",
         2,
         "3",
         {12, u"فيزيک 1", 3}},
    };
    for (const auto& c : cases) {
        Desk desk(c.which, c.stored);
        const RegistrationWindow w = desk.Window(c.which);
        Fill(w, c.typed);
        Press(w.confirm);

        EXPECT_EQ(desk.boxes.Boxes(), ErrorBox(c.error)) << c.what;
        // Read from the file past the program's engine, so this shows what was really stored, not
        // the row still being filled in the open table.
        EXPECT_EQ(Stored(w), c.stored) << c.what;
        EXPECT_TRUE(w.table->Active()) << c.what << ": the failed append leaves its table open";
        EXPECT_EQ(Texts(w), c.typed) << c.what;
        EXPECT_TRUE(w.form->isVisible()) << c.what;

        // Only the refused box is typed again. The others must still hold their texts, or the
        // second confirm would stop at the check for empty boxes.
        w.boxes[c.box]->SetText(c.corrected);
        Press(w.confirm);
        // The record is not cleared between the two confirms, so finding it unchanged means that
        // the second one showed no box.
        EXPECT_EQ(desk.boxes.Boxes(), ErrorBox(c.error)) << c.what << ": no further box";
        // Two confirms, one new row: the failed attempt must add nothing of its own, neither an
        // incomplete row nor a second copy.
        EXPECT_EQ(Stored(w), c.stored + Rows{c.added}) << c.what;
        EXPECT_FALSE(w.form->isVisible()) << c.what;
    }
}

// Cancel goes back to the main window and empties the boxes; the title bar's close box only
// hides the window, and its texts are there again when it is next shown. Neither touches the
// table.
TEST(RegistrationWindows, CancelGoesBackAndEmptiesTheBoxesWhileTheCloseBoxOnlyHides) {
    // Both windows are left in both ways, four runs in all, with the same steps before and the
    // same checks after, so only the way of leaving can make the difference.
    for (const Which which : {Which::Student, Which::Course}) {
        for (const bool cancel : {true, false}) {
            const Rows stored = which == Which::Student ? OtherStudent : OtherCourse;
            Desk desk(which, stored);
            const RegistrationWindow w = desk.Window(which);
            const std::string what = w.name + (cancel ? ", cancel" : ", close box");
            // The Desk has already shown the main window. Hiding it here makes its visibility
            // afterwards tell whether leaving the registration window brought it back.
            Form1->hide();
            const QStringList typed = Typed(which, QStringLiteral("8102"));
            Fill(w, typed);
            if (cancel) {
                Press(w.cancel);
            } else {
                QCloseEvent event;
                // The event goes to the form's QWindow, where a close from the title bar arrives
                // too. The form must have been shown first, as Fill does, because a widget has no
                // window handle until its native window is made.
                QCoreApplication::sendEvent(w.form->windowHandle(), &event);
            }

            EXPECT_FALSE(w.form->isVisible()) << what;
            // The main window is expected to be visible exactly when the operator cancelled.
            EXPECT_EQ(Form1->isVisible(), cancel) << what;
            const QStringList left = cancel ? QStringList(typed.size(), QString()) : typed;
            EXPECT_EQ(Texts(w), left) << what;
            w.form->Show();
            // The boxes are read once while the window is hidden and again after it is shown, so
            // that neither emptying them late nor restoring them on Show goes unnoticed.
            EXPECT_EQ(Texts(w), left) << what;
            EXPECT_EQ(Stored(w), stored) << what;
            EXPECT_TRUE(desk.boxes.Boxes().empty()) << what;
        }
    }
}

} // namespace
