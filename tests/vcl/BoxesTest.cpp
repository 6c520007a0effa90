// The real boxes, driven as the operator would: each test answers the box from a timer while the
// box runs its own modal loop.
#include "core/Exception.h"
#include "vcl/TApplication.h"
#include "vcl/TButton.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

struct SeenBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    Qt::LayoutDirection direction = Qt::RightToLeft;
    bool modal = false;
    QPoint offCentre;
};

// Reads the modal box that is up and presses its "OK" button.
void AnswerNextBox(SeenBox& seen) {
    QTimer::singleShot(0, [&seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        for (QAbstractButton* button : box->buttons())
            seen.buttons << button->text().remove(u'&');
        seen.direction = box->layoutDirection();
        seen.modal = box->isModal();
        seen.offCentre = box->frameGeometry().center() -
                         QGuiApplication::primaryScreen()->availableGeometry().center();
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    });
}

class RealBoxes : public ::testing::Test {
protected:
    RealBoxes() {
        application.Initialize();
        application.SetExeName(QStringLiteral("/opt/unit/Project1"));
    }
    vcl::TApplication application;
};

TEST_F(RealBoxes, TheMessageBoxIsModalLeftToRightWithTheTitleNoIconAndOneOkButton) {
    SeenBox seen;
    AnswerNextBox(seen);
    vcl::ShowMessage(QStringLiteral("!! درسي با اين کد قبلا ثبت شده است"));

    EXPECT_EQ(seen.title, QStringLiteral("Project1"));
    EXPECT_EQ(seen.text, QStringLiteral("!! درسي با اين کد قبلا ثبت شده است"));
    EXPECT_EQ(seen.icon, QMessageBox::NoIcon);
    EXPECT_EQ(seen.buttons, QStringList({"OK"}));
    EXPECT_EQ(seen.direction, Qt::LeftToRight);
    EXPECT_TRUE(seen.modal);
    EXPECT_LE(seen.offCentre.manhattanLength(), 6);
}

TEST_F(RealBoxes, AnErrorFromAClickShowsTheErrorBoxWithItsStopIconAndFullStop) {
    vcl::TForm form(vcl::TFormProps(QStringLiteral("FormT")).Bounds(0, 0, 200, 100));
    auto* button = new vcl::TButton(
        &form, vcl::TControlProps(QStringLiteral("Button1")).Bounds(0, 0, 60, 26).TabOrder(0));
    button->OnClick = [](vcl::TObject*) {
        throw core::Exception(QStringLiteral("'abc' is not a valid integer value"));
    };
    form.Show();
    SeenBox seen;
    AnswerNextBox(seen);
    QTest::mouseClick(button, Qt::LeftButton);

    EXPECT_EQ(seen.title, QStringLiteral("Project1"));
    EXPECT_EQ(seen.text, QStringLiteral("'abc' is not a valid integer value."));
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    EXPECT_EQ(seen.buttons, QStringList({"OK"}));
    EXPECT_EQ(seen.direction, Qt::LeftToRight);
    EXPECT_TRUE(form.isVisible()) << "the window stays open";
}

} // namespace
