#include "ProgramRun.h"
#include "app/Unit1.h"
#include "catalogue/Unit2.h"
#include "catalogue/Unit3.h"
#include "report/Unit5.h"
#include "selection/Unit4.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileInfo>
#include <QFontInfo>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QWindow>

namespace {

using Windows = ProgramRun;

// The controls that Tab visits, in order, starting from the first focus.
QStringList TabOrder(vcl::TForm* form) {
    QStringList order;
    for (QWidget* w = form->nextInFocusChain(); w != form; w = w->nextInFocusChain())
        if (w->parentWidget() == form && (w->focusPolicy() & Qt::TabFocus))
            order << w->objectName();
    return order;
}

TEST_F(Windows, AreMadeAsDesignedWithTheirTabOrder) {
    EXPECT_EQ(Start([] {
                  const struct {
                      vcl::TForm* form;
                      const char* caption;
                      QRect bounds;
                      QStringList tabOrder;
                  } cases[] = {
                      {Form1,
                       "انتخواب واحد دانشجويان",
                       {488, 191, 342, 270},
                       {"Button1", "Button2", "Button3", "Button4", "Button5"}},
                      {Form2,
                       "ثبت نام دانشجو",
                       {504, 196, 255, 243},
                       {"Button1", "Button2", "Edit1", "Edit2", "Edit3", "Edit4", "Edit5"}},
                      {Form3,
                       "ثبت درس",
                       {486, 190, 223, 186},
                       {"Edit1", "Edit2", "Edit3", "Button1", "Button2"}},
                      {Form4,
                       "انتخواب واحد",
                       {440, 142, 309, 434},
                       {"Button1", "Button2", "ComboBox1", "ComboBox2", "ComboBox3", "Edit1",
                        "ListBox1"}},
                      {Form5,
                       "Form5",
                       {513, 217, 215, 164},
                       {"ComboBox1", "ComboBox2", "Button1", "Button2"}},
                  };
                  for (const auto& c : cases) {
                      const std::string name = c.form->objectName().toStdString();
                      c.form->Show();
                      EXPECT_EQ(c.form->windowTitle(), QString::fromUtf8(c.caption)) << name;
                      EXPECT_EQ(c.form->frameGeometry(), c.bounds) << name;
                      EXPECT_EQ(c.form->layoutDirection(), Qt::RightToLeft) << name;
                      EXPECT_EQ(c.form->font().pixelSize(), 11) << name;
                      EXPECT_EQ(TabOrder(c.form), c.tabOrder) << name;
                      EXPECT_EQ(c.form->focusWidget()->objectName(), c.tabOrder.front()) << name;
                      if (c.form != Form1)
                          c.form->hide();
                  }
              }),
              0);
}

// The part of a widget that its drawing inks, in its own coordinates.
QRect InkedRect(QWidget* widget) {
    const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QRgb background = image.pixel(0, 0);
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (std::abs(qGray(image.pixel(x, y)) - qGray(background)) > 96)
                ink |= QRect(x, y, 1, 1);
    return ink;
}

// With the substituted fonts every caption fits its control at the designed size, and what the
// labels that size themselves to their captions draw overlaps no other control. (Liberation
// Sans gives the blanks Arial's width and FreeFarsi's Persian letters are a little wider than
// Arial's, so a label's trailing blank may reach a few pixels under the box to its left.)
TEST_F(Windows, CaptionsFitTheirControlsInTheDesignedFonts) {
    EXPECT_EQ(
        Start([] {
            for (vcl::TForm* form : TheFiveWindows()) {
                const QList<QWidget*> controls =
                    form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
                for (QWidget* control : controls) {
                    const std::string name =
                        (form->objectName() + u'.' + control->objectName()).toStdString();
                    // The first face of each font is the one for Latin letters and digits.
                    const QFontInfo used(control->font());
                    EXPECT_EQ(used.family(), QStringLiteral("Liberation Sans"))
                        << name << " " << used.family().toStdString();
                    EXPECT_TRUE(form->rect().contains(control->geometry())) << name;
                    const QFontMetrics metrics(control->font());
                    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
                        EXPECT_LE(metrics.horizontalAdvance(button->text()) + 6, button->width())
                            << name;
                    }
                    if (auto* label = qobject_cast<QLabel*>(control)) {
                        EXPECT_GE(label->width(), metrics.horizontalAdvance(label->text())) << name;
                        // What the label draws: its blanks may reach under a box beside it.
                        const QRect ink = InkedRect(label).translated(label->pos());
                        EXPECT_FALSE(ink.isEmpty()) << name;
                        for (QWidget* other : controls) {
                            EXPECT_TRUE(other == label || !ink.intersects(other->geometry()))
                                << name << " overlaps " << other->objectName().toStdString();
                        }
                    }
                }
            }
        }),
        0);
}

TEST_F(Windows, CarryTheMenuEntrysIconAndDesktopFileNameForDocksAndTaskSwitchers) {
    // The icon the menu entry names, drawn as the windows get it.
    const QImage entryIcon =
        QIcon(QStringLiteral(UNITSEL_SOURCE_DIR "/share/icons/unitselection.svg"))
            .pixmap(48, 48)
            .toImage();
    ASSERT_FALSE(entryIcon.isNull())
        << "Qt's SVG icon engine is missing (scripts/packages, depends)";
    EXPECT_EQ(Start([&entryIcon] {
                  EXPECT_EQ(QGuiApplication::desktopFileName(), QStringLiteral("unitselection"));
                  for (vcl::TForm* form : TheFiveWindows())
                      EXPECT_EQ(form->windowIcon().pixmap(48, 48).toImage(), entryIcon)
                          << form->objectName().toStdString();
                  // Boxes and dialogs have no icon of their own and show the application's.
                  EXPECT_EQ(QApplication::windowIcon().pixmap(48, 48).toImage(), entryIcon);
              }),
              0);
    EXPECT_TRUE(QFileInfo::exists(UNITSEL_SOURCE_DIR "/share/unitselection.desktop"))
        << "the desktop file name names no menu entry";
}

// The columns that the text drawn in an edit field covers: from the first inked column to the last,
// inside the frame.
std::pair<int, int> InkedColumns(QLineEdit* edit) {
    const QImage image = edit->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QRgb background = image.pixel(image.width() / 2, 4);
    int first = image.width(), last = -1;
    for (int y = 4; y < image.height() - 4; ++y)
        for (int x = 4; x < image.width() - 4; ++x)
            if (std::abs(qGray(image.pixel(x, y)) - qGray(background)) > 96) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    return {first, last};
}

// In a right-to-left window every text in every edit field, its own and each combo box's, starts
// at the right edge whatever its script: numbers as much as Persian names.
TEST_F(Windows, EveryEditFieldDrawsEveryTextFromItsRightEdge) {
    EXPECT_EQ(Start([] {
                  const QString texts[] = {QStringLiteral("42"), QStringLiteral("1390"),
                                           QStringLiteral("12345"), QStringLiteral("abc"),
                                           QStringLiteral("رضايي")};
                  int fields = 0;
                  for (vcl::TForm* form : TheFiveWindows()) {
                      form->Show();
                      for (QLineEdit* edit : form->findChildren<QLineEdit*>()) {
                          ++fields;
                          const QString before = edit->text();
                          for (const QString& text : texts) {
                              const std::string name =
                                  (form->objectName() + u'.' + edit->parentWidget()->objectName() +
                                   u'.' + edit->objectName() + u' ' + text)
                                      .toStdString();
                              edit->setText(text);
                              edit->setCursorPosition(0);
                              edit->clearFocus();
                              const auto [first, last] = InkedColumns(edit);
                              ASSERT_LE(first, last) << name;
                              const int leftGap = first;
                              const int rightGap = edit->width() - 1 - last;
                              EXPECT_LE(rightGap, 8) << name;
                              // A text narrower than the field leaves its room at the left.
                              if (edit->fontMetrics().horizontalAdvance(text) + 16 <
                                  edit->width()) {
                                  EXPECT_LT(rightGap, leftGap) << name;
                              }
                          }
                          edit->setText(before);
                      }
                      if (form != Form1)
                          form->hide();
                  }
                  // Form2's five, Form3's three, Form4's three combo boxes and total, Form5's two.
                  EXPECT_EQ(fields, 14);
              }),
              0);
}

} // namespace

namespace {

// A key pressed and released on a window, delivered as the display's own key events are: to the
// window's focused control, shortcuts first.
std::string Shown(QWidget* widget) {
    return (widget->window()->objectName() + u'.' + widget->objectName()).toStdString();
}

void KeyOnWindow(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    QTest::keyClick(window->windowHandle(), key, modifiers);
}

TEST_F(Windows, EnterOnAFocusedButtonPressesItInEveryWindow) {
    EXPECT_EQ(Start([] {
                  // Each button but the exit, which ends the run and comes last.
                  for (vcl::TForm* form : TheFiveWindows()) {
                      for (auto* button : form->findChildren<vcl::TButton*>()) {
                          if (button == Form1->Button4)
                              continue;
                          for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
                              form->Show();
                              button->setFocus();
                              int clicks = 0;
                              const QMetaObject::Connection counting = QObject::connect(
                                  button, &QAbstractButton::clicked, [&clicks] { ++clicks; });
                              KeyOnWindow(form, key,
                                          key == Qt::Key_Enter ? Qt::KeypadModifier
                                                               : Qt::NoModifier);
                              QObject::disconnect(counting);
                              EXPECT_EQ(clicks, 1) << Shown(button) << " key " << key;
                          }
                      }
                  }
                  // The click ran the button's own handler: the back buttons hid their windows.
                  Form4->Show();
                  Form4->Button1->setFocus();
                  KeyOnWindow(Form4, Qt::Key_Return);
                  EXPECT_FALSE(Form4->isVisible());

                  Form1->Show();
                  Form1->Button4->setFocus();
                  KeyOnWindow(Form1, Qt::Key_Return);
                  EXPECT_FALSE(Form1->isVisible()) << "the exit ended the program";
              }),
              0);
}

TEST_F(Windows, OnlyAPlainEnterOnAButtonPressesIt) {
    EXPECT_EQ(
        Start([] {
            Form4->Show();
            int clicks = 0;
            for (auto* button : Form4->findChildren<vcl::TButton*>())
                QObject::connect(button, &QAbstractButton::clicked, [&clicks] { ++clicks; });
            const struct {
                const char* what;
                QWidget* focus;
                Qt::KeyboardModifiers modifiers;
            } cases[] = {
                {"Shift", Form4->Button2, Qt::ShiftModifier},
                {"Ctrl", Form4->Button2, Qt::ControlModifier},
                {"Alt", Form4->Button2, Qt::AltModifier},
                {"in the last-name box", Form4->ComboBox1, {}},
                {"in the unit total", Form4->Edit1, {}},
                {"in the list", Form4->ListBox1, {}},
            };
            for (const auto& c : cases) {
                c.focus->setFocus();
                KeyOnWindow(Form4, Qt::Key_Return, c.modifiers);
                EXPECT_EQ(clicks, 0) << c.what;
                EXPECT_TRUE(Form4->isVisible()) << c.what;
            }
            // A held key presses once.
            Form4->Button2->setFocus();
            QWindow* window = Form4->windowHandle();
            QTest::simulateEvent(window, true, Qt::Key_Return, {}, QStringLiteral("\r"), false);
            QTest::simulateEvent(window, true, Qt::Key_Return, {}, QStringLiteral("\r"), true);
            QTest::simulateEvent(window, false, Qt::Key_Return, {}, QStringLiteral("\r"), false);
            EXPECT_EQ(clicks, 1);
        }),
        0);
}

} // namespace
