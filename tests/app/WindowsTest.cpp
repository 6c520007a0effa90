#include "ProgramRun.h"
#include "app/Unit1.h"
#include "catalogue/Unit2.h"
#include "catalogue/Unit3.h"
#include "report/Unit5.h"
#include "selection/Unit4.h"

#include <QAbstractButton>
#include <QFontInfo>
#include <QLabel>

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

// With the substituted fonts every caption fits its control at the designed size, and the labels
// that size themselves to their captions overlap no other control.
TEST_F(Windows, CaptionsFitTheirControlsInTheDesignedFonts) {
    EXPECT_EQ(
        Start([] {
            for (vcl::TForm* form : TheFiveWindows()) {
                const QList<QWidget*> controls =
                    form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
                for (QWidget* control : controls) {
                    const std::string name =
                        (form->objectName() + u'.' + control->objectName()).toStdString();
                    const QFontInfo used(control->font());
                    EXPECT_TRUE(used.family() == QStringLiteral("FreeFarsi") ||
                                used.family() == QStringLiteral("DejaVu Sans"))
                        << name << " " << used.family().toStdString();
                    EXPECT_TRUE(form->rect().contains(control->geometry())) << name;
                    const QFontMetrics metrics(control->font());
                    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
                        EXPECT_LE(metrics.horizontalAdvance(button->text()) + 6, button->width())
                            << name;
                    }
                    if (auto* label = qobject_cast<QLabel*>(control)) {
                        EXPECT_GE(label->width(), metrics.horizontalAdvance(label->text())) << name;
                        for (QWidget* other : controls) {
                            EXPECT_TRUE(other == label ||
                                        !label->geometry().intersects(other->geometry()))
                                << name << " overlaps " << other->objectName().toStdString();
                        }
                    }
                }
            }
        }),
        0);
}

} // namespace
