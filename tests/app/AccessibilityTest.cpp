// What a screen reader hears, asked through Qt's accessibility interface, the one that the
// desktop's accessibility bridge reads.
#include "ProgramRun.h"
#include "app/Unit1.h"
#include "catalogue/Unit2.h"
#include "catalogue/Unit3.h"
#include "report/Unit5.h"
#include "selection/Unit4.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

namespace {

using Accessibility = ProgramRun;

// A missing interface gives a marker text instead of an empty string, so a check that expects an
// unnamed object cannot pass merely because the object has no interface.
QString Name(QObject* object) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
    return iface == nullptr ? QStringLiteral("(no interface)") : iface->text(QAccessible::Name);
}

// The objects that the interface gives as labelling this one.
QList<QObject*> Labels(QObject* object) {
    QList<QObject*> labels;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
    if (iface == nullptr)
        return labels;
    // The argument limits the answer to label relations, so the relation half of each pair needs
    // no test of its own.
    for (const auto& [other, relation] : iface->relations(QAccessible::Label))
        labels << other->object();
    return labels;
}

// Names the window as well as the widget, because names repeat between windows: Form4 and Form5
// both have a ComboBox1, and a failure message must tell them apart.
std::string Shown(QWidget* widget) {
    return (widget->window()->objectName() + u'.' + widget->objectName()).toStdString();
}

// The table of pointers is filled inside the callback, not before Start, because Form4 and Form5
// begin as null and have controls to point at only once the windows are made.
TEST_F(Accessibility, EveryBoxIsNamedByItsLabelAndEveryButtonByItsCaption) {
    EXPECT_EQ(Start([] {
                  const struct {
                      QWidget* box;
                      QWidget* label;
                      // The caption as AccessibleNameOf leaves it, in UTF-8. Form5's Label1, for
                      // instance, has a blank before its word and two blanks, a colon and a blank
                      // after it; only the bare word is expected here.
                      const char* name;
                  } named[] = {
                      {Form2->Edit1, Form2->Label1, "شاره دانشجويي"},
                      {Form2->Edit2, Form2->Label2, "نام"},
                      {Form2->Edit3, Form2->Label3, "نام خانوادگي"},
                      {Form2->Edit4, Form2->Label4, "سال ورود"},
                      {Form2->Edit5, Form2->Label5, "شماره شناسنامه"},
                      {Form3->Edit1, Form3->Label1, "کد"},
                      {Form3->Edit2, Form3->Label2, "نام درس"},
                      {Form3->Edit3, Form3->Label3, "تعداد واحد"},
                      {Form4->ComboBox1, Form4->Label2, "نام خانوادگي"},
                      {Form4->ComboBox2, Form4->Label3, "نام"},
                      {Form4->ComboBox3, Form4->Label4, "درس"},
                      {Form4->Edit1, Form4->Label1, "تعداد واحد"},
                      {Form5->ComboBox1, Form5->Label2, "نام خانوادگي"},
                      {Form5->ComboBox2, Form5->Label1, "نام"},
                  };
                  for (const auto& b : named) {
                      EXPECT_EQ(Name(b.box), QString::fromUtf8(b.name)) << Shown(b.box);
                      // Compares the whole list, so a box with no label, a wrong one or a second
                      // one fails alike.
                      EXPECT_EQ(Labels(b.box), QList<QObject*>{b.label}) << Shown(b.box);
                      // Its edit field goes unnamed, so that the label is heard once.
                      if (auto* combo = qobject_cast<QComboBox*>(b.box)) {
                          EXPECT_EQ(Name(combo->lineEdit()), QString()) << Shown(b.box);
                      }
                  }
                  // Checked apart from the table because the list has no label to relate to; the
                  // window sets its name directly.
                  EXPECT_EQ(Name(Form4->ListBox1), QStringLiteral("درسهاي انتخاب شده"));

                  // Nothing that takes input goes unnamed, and a button says its caption.
                  for (vcl::TForm* form : TheFiveWindows()) {
                      // Direct children only: the edit field inside a combo box is a child of the
                      // box, not of the window. A recursive search would bring it in and fail it
                      // for the empty name that the loop above demands.
                      for (QWidget* control :
                           form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                          // Speed buttons come through here too, as QToolButton derives from
                          // QAbstractButton. Labels match neither branch and are passed over.
                          if (auto* button = qobject_cast<QAbstractButton*>(control)) {
                              EXPECT_EQ(Name(button), button->text()) << Shown(button);
                          } else if (qobject_cast<QLineEdit*>(control) ||
                                     qobject_cast<QComboBox*>(control) ||
                                     qobject_cast<QListWidget*>(control)) {
                              EXPECT_FALSE(Name(control).isEmpty()) << Shown(control);
                          }
                      }
                  }
              }),
              0);
}

TEST_F(Accessibility, EachWindowIsAWindowNamedByItsCaption) {
    EXPECT_EQ(Start([] {
                  for (vcl::TForm* form : TheFiveWindows()) {
                      QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(form);
                      // A failed ASSERT returns from the whole callback, not just from this turn
                      // of the loop, so the windows after it go unchecked.
                      ASSERT_NE(iface, nullptr) << form->objectName().toStdString();
                      EXPECT_EQ(iface->role(), QAccessible::Window)
                          << form->objectName().toStdString();
                      EXPECT_EQ(iface->text(QAccessible::Name), form->windowTitle())
                          << form->objectName().toStdString();
                  }
              }),
              0);
}

// The same text is made both an entry and the content of the box, then the two answers are held
// apart: the name must still be the label's, and the text must appear as the value.
TEST_F(Accessibility, AFilledComboBoxKeepsItsLabelsNameAndTellsItsTextAsItsValue) {
    EXPECT_EQ(Start([] {
                  const QString lastName = QStringLiteral("نام خانوادگي");
                  const QString text = QStringLiteral("کریمی");
                  for (vcl::TComboBox* box : {Form4->ComboBox1, Form5->ComboBox1}) {
                      box->AddItem(text);
                      box->SetText(text);
                      QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(box);
                      ASSERT_NE(iface, nullptr) << Shown(box);
                      EXPECT_EQ(iface->role(), QAccessible::ComboBox) << Shown(box);
                      EXPECT_EQ(iface->text(QAccessible::Name), lastName) << Shown(box);
                      EXPECT_EQ(iface->text(QAccessible::Value), text) << Shown(box);
                      // Both windows call the label Label2, but they are two objects, so the
                      // expected one is picked by the box under test.
                      EXPECT_EQ(
                          Labels(box),
                          QList<QObject*>{box == Form4->ComboBox1 ? Form4->Label2 : Form5->Label2})
                          << Shown(box);

                      // Its parts stay reachable: the list, and the edit field that has the text.
                      ASSERT_EQ(iface->childCount(), 2) << Shown(box);
                      // Child 0 is the list and child 1 the edit field. The count is asserted
                      // first because both are dereferenced here without a null test.
                      EXPECT_EQ(iface->child(0)->object(), box->view()) << Shown(box);
                      EXPECT_EQ(iface->child(1)->object(), box->lineEdit()) << Shown(box);
                      EXPECT_EQ(iface->indexOfChild(iface->child(1)), 1) << Shown(box);
                      // Compares the interface pointers, not the objects behind them: focusChild
                      // must hand back the very interface that child(1) gives.
                      EXPECT_EQ(iface->focusChild(), iface->child(1)) << Shown(box);
                      EXPECT_EQ(iface->child(1)->text(QAccessible::Value), text) << Shown(box);

                      // Its action opens and closes the list.
                      QAccessibleActionInterface* action = iface->actionInterface();
                      ASSERT_NE(action, nullptr) << Shown(box);
                      box->window()->show();
                      // One action serves both ways, so it is run twice: the first call must open
                      // the list and the second must close it.
                      action->doAction(QAccessibleActionInterface::showMenuAction());
                      EXPECT_TRUE(box->view()->isVisible()) << Shown(box);
                      action->doAction(QAccessibleActionInterface::showMenuAction());
                      EXPECT_FALSE(box->view()->isVisible()) << Shown(box);
                      box->window()->hide();
                  }
              }),
              0);
}

TEST_F(Accessibility, EnteringABoxWithTheKeyboardAnnouncesItsLabel) {
    // On a change of focus the accessibility bridge reads the interface of the widget that has
    // the focus now; the offscreen test platform has no bridge, so the test reads it the same way.
    EXPECT_EQ(Start([] {
                  const struct {
                      // The main window's button that brings up the form holding the box.
                      vcl::TButton* command;
                      vcl::TForm* form;
                      QWidget* box;
                  } cases[] = {
                      {Form1->Button1, Form2, Form2->Edit3},
                      {Form1->Button3, Form4, Form4->ComboBox1},
                      {Form1->Button5, Form5, Form5->ComboBox2},
                  };
                  for (const auto& c : cases) {
                      QTest::mouseClick(c.command, Qt::LeftButton);
                      c.form->activateWindow();
                      // The focus widget is null while no window of the program is active, and the
                      // key clicks below are sent to that widget, so the test waits here before it
                      // presses anything.
                      ASSERT_TRUE(QTest::qWaitForWindowActive(c.form));
                      QStringList heard;
                      // Connected only after the window is active, so the focus it takes on
                      // opening is not recorded. The box must therefore be reached by Tab: in
                      // Form4, ComboBox1 has tab order 2 behind two buttons, so from Button1 it
                      // takes two presses.
                      const QMetaObject::Connection listening = QObject::connect(
                          qApp, &QApplication::focusChanged, [&heard](QWidget*, QWidget* now) {
                              // The new widget is null when the focus goes to nothing, which
                              // leaves no name to record.
                              if (now != nullptr)
                                  heard << Name(now);
                          });
                      // The limit of ten presses ends the loop when Tab never reaches the box; the
                      // assertion on the focus widget then reports it.
                      for (int tab = 0; tab < 10 && QApplication::focusWidget() != c.box; ++tab)
                          QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                      // The handler holds a reference to this turn's list, so it must be gone
                      // before the list is, or the next case's focus changes would write to a dead
                      // object.
                      QObject::disconnect(listening);
                      ASSERT_EQ(QApplication::focusWidget(), c.box) << Shown(c.box);
                      // Asserted, not merely expected, because back() on an empty list is
                      // undefined.
                      ASSERT_FALSE(heard.isEmpty()) << Shown(c.box);
                      // Only the last name counts: the controls that Tab passes on the way are
                      // recorded before the box.
                      EXPECT_EQ(heard.back(), Name(c.box)) << Shown(c.box);
                      EXPECT_FALSE(heard.back().isEmpty()) << Shown(c.box);
                  }
              }),
              0);
}

} // namespace
