/*
 * Checks that the first-name box follows the last-name box however its text changes: by typing,
 * deleting, arrow key, context menu or input method. One list of steps is run against both the
 * selection window and the report window. The steps build on each other, as most start from the
 * text the one before has left, so their order matters. After each one the entries must be those
 * of the students with exactly that last name, and the student table must be closed again.
 */
#include "SelectionWindow.h"
#include "app/Unit1.h"
#include "report/Unit5.h"
#include "selection/Unit4.h"
#include "support/EditMenu.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>
#include <functional>

namespace {

using NameBoxes = SelectionWindow;

// Persian cannot go through QTest::keyClicks (Latin-1); a key event carrying the character can.
void Type(QWidget* box, const QString& text) {
    // One event for each character, so the box reacts after every letter as it does to real
    // typing.
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

// An input method delivers finished text in an event of its own and not as key presses, so this
// takes another way into the box than Type.
void Commit(QWidget* box, const QString& text) {
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(box, &event);
}

// The operator works the last-name box of each window as the main window opened it; the
// first-name box follows every change, through the window's own student table.
TEST_F(NameBoxes, TheFirstNamesFollowTheLastNameAsTheOperatorTypesIt) {
    Students({{1, u"علي", u"رضايي", 1381, 1},
              {2, u"حسن", u"احمدي", 1382, 2},
              {3, u"مريم", u"رضايي", 1383, 3},
              {4, u"علي", u"رضايي", 1384, 4}});
    // Students 1, 3 and 4 in table order; the name borne by two of them is listed twice.
    const QStringList rezaei{"علي", "مريم", "علي"};
    // The first step leaves the completed part of the name selected. One Backspace therefore
    // removes just that part and leaves the typed letter, and the second removes the letter.
    const struct {
        const char* what;
        std::function<void(vcl::TComboBox*)> act;
        QString text;
        QStringList firstNames;
    } steps[] = {
        {"the first letter completes the name", [](auto* box) { Type(box, QStringLiteral("ر")); },
         "رضايي", rezaei},
        {"deleting the completion",
         [](auto* box) { QTest::keyClick(box, Qt::Key_Backspace); },
         "ر",
         {}},
        {"deleting to nothing", [](auto* box) { QTest::keyClick(box, Qt::Key_Backspace); }, "", {}},
        {"a name typed in full",
         [](auto* box) { Type(box, QStringLiteral("احمدي")); },
         "احمدي",
         {"حسن"}},
        {"a blank after it", [](auto* box) { Type(box, QStringLiteral(" ")); }, "احمدي ", {}},
        {"the entry after it chosen with the arrow key",
         [](auto* box) { QTest::keyClick(box, Qt::Key_Down); }, "رضايي", rezaei},
        {"the rest of a name pasted from the context menu",
         [](auto* box) {
             box->SetText(QStringLiteral("احم"));
             QApplication::clipboard()->setText(QStringLiteral("دي"));
             // Puts the cursor behind the text with nothing selected, so the paste appends: three
             // letters and the two pasted ones make the full name.
             box->lineEdit()->end(false);
             testsupport::ChooseFromEditMenu(box->lineEdit(), "&Paste");
         },
         "احمدي",
         {"حسن"}},
        {"deleted to nothing from the context menu",
         [](auto* box) {
             box->lineEdit()->selectAll();
             testsupport::ChooseFromEditMenu(box->lineEdit(), "Delete");
         },
         "",
         {}},
        {"the first letter by an input method",
         [](auto* box) {
             // Emptied first, so that the committed letter stands alone and is completed as a
             // typed one is.
             box->SetText(QString());
             Commit(box, QStringLiteral("ر"));
         },
         "رضايي", rezaei},
    };

    // Opening loads the name lists, so the students had to be inserted before these clicks.
    Press(Form1->Button3);
    Press(Form1->Button5);
    const struct {
        vcl::TForm* form;
        vcl::TComboBox* lastNames;
        vcl::TComboBox* firstNames;
        db::TTable* students;
    } windows[] = {
        {Form4, Form4->ComboBox1, Form4->ComboBox2, Form4->Table1.get()},
        {Form5, Form5->ComboBox1, Form5->ComboBox2, Form5->Table1.get()},
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(w.form->objectName().toStdString());
        // Both windows are open, and a box gets the keyboard focus only in the active one.
        w.form->activateWindow();
        w.lastNames->setFocus();
        // Leftovers for the first step to clear, both in the list and in the text.
        w.firstNames->AddItem(QStringLiteral("old"));
        w.firstNames->SetText(QStringLiteral("old"));
        for (const auto& step : steps) {
            SCOPED_TRACE(step.what);
            step.act(w.lastNames);
            EXPECT_EQ(w.lastNames->Text(), step.text);
            EXPECT_EQ(w.firstNames->Items(), step.firstNames);
            // Even when there are names to choose from, none is chosen for the operator.
            EXPECT_EQ(w.firstNames->Text(), QString());
            EXPECT_FALSE(w.students->Active());
        }
    }
    EXPECT_EQ(boxes.Texts(), QStringList());
}

} // namespace
