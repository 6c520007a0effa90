// The real boxes, driven as the operator would: each test answers the box from a timer while the
// box runs its own modal loop.
#include "core/Exception.h"
#include "vcl/TApplication.h"
#include "vcl/TButton.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextLayout>
#include <QTimer>
#include <gtest/gtest.h>
#include <limits>

namespace {

// The defaults differ from what a good box gives where they can: right-to-left and not modal, so a
// box that was not read fails the checks.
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
    // A zero timer fires once an event loop runs, here the box's own, so this must be called
    // before the box opens; seen must live until the box is answered.
    QTimer::singleShot(0, [&seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        // Button texts may carry a mnemonic mark, so "&OK" is noted as "OK".
        for (QAbstractButton* button : box->buttons())
            seen.buttons << button->text().remove(u'&');
        seen.direction = box->layoutDirection();
        seen.modal = box->isModal();
        seen.offCentre = box->frameGeometry().center() -
                         QGuiApplication::primaryScreen()->availableGeometry().center();
        // The click ends the box's modal loop and lets the call that opened it return, so
        // everything is read before it.
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    });
}

class RealBoxes : public ::testing::Test {
protected:
    // No dialog service is put in, so the real boxes come up; the tests expect the last part of
    // this path as their title.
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
    // The sum of both distances from the screen's centre counts: (3, -3) gives 6 and passes, (4,
    // 3) gives 7 and fails.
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
    // The box opens inside the mouse click below, which returns after the answer, so the timer has
    // to be set first.
    AnswerNextBox(seen);
    QTest::mouseClick(button, Qt::LeftButton);

    EXPECT_EQ(seen.title, QStringLiteral("Project1"));
    EXPECT_EQ(seen.text, QStringLiteral("'abc' is not a valid integer value."));
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    EXPECT_EQ(seen.buttons, QStringList({"OK"}));
    EXPECT_EQ(seen.direction, Qt::LeftToRight);
    EXPECT_TRUE(form.isVisible()) << "the window stays open";
}

// The ink of a drawing: a mask of the pixels that differ from the background, cut to the smallest
// rectangle that holds them.
QImage Ink(const QImage& drawing) {
    const QImage image = drawing.convertToFormat(QImage::Format_ARGB32);
    // The top left pixel is taken as the background, so a drawing must leave that corner free of
    // ink.
    const QRgb background = image.pixel(0, 0);
    const auto inked = [&](int x, int y) {
        const QRgb p = image.pixel(x, y);
        // Compares grey levels, so faint edge pixels drop out: on white (255) a grey of 200
        // differs by 55 and is no ink, black differs by 255 and is.
        return std::abs(qGray(p) - qGray(background)) > 96;
    };
    // Starts empty and grows by each inked pixel: ink at (3, 2) and (7, 5) gives left 3, top 2,
    // width 5, height 4.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (inked(x, y))
                box |= QRect(x, y, 1, 1);
    QImage mask(box.size(), QImage::Format_Mono);
    mask.fill(0);
    for (int y = 0; y < box.height(); ++y)
        for (int x = 0; x < box.width(); ++x)
            mask.setPixel(x, y, inked(box.left() + x, box.top() + y) ? 1 : 0);
    return mask;
}

// The ink of a text drawn on its own.
QImage InkOfLine(const QString& text, const QFont& font) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    // The line is given no width, so the whole text stays on one line.
    layout.createLine();
    layout.endLayout();
    // The 40 extra pixels are a margin of 20 on each side of the text drawn at x = 20, which keeps
    // the corner clear for Ink.
    QImage image(QSize(static_cast<int>(layout.maximumWidth()) + 40, 60), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    layout.draw(&painter, QPointF(20, 10));
    painter.end();
    return Ink(image);
}

// Where a small mask fits best in a larger one: the left edge of the place with the fewest pixels
// that differ.
int BestFit(const QImage& within, const QImage& part) {
    int bestX = -1;
    int fewest = std::numeric_limits<int>::max();
    // Tries each offset at which the part lies wholly inside: a part 4 wide in a mask 10 wide gets
    // dx 0 to 6. If it fits nowhere, the result stays -1.
    for (int dy = 0; dy + part.height() <= within.height(); ++dy)
        for (int dx = 0; dx + part.width() <= within.width(); ++dx) {
            int differing = 0;
            for (int y = 0; y < part.height(); ++y)
                for (int x = 0; x < part.width(); ++x)
                    differing += within.pixelIndex(dx + x, dy + y) != part.pixelIndex(x, y);
            // Strictly fewer, so among equal fits the topmost wins, then the leftmost.
            if (differing < fewest) {
                fewest = differing;
                bestX = dx;
            }
        }
    return bestX;
}

// The boxes keep left-to-right reading order, whichever window they come from and whatever the
// script the text begins with: the drawn text is that of a left-to-right paragraph, its beginning
// (the leading "!!" of the registration messages) at the left end.
TEST_F(RealBoxes, DrawTheirTextLeftToRightFromARightToLeftWindow) {
    const struct {
        QString text;
        QString beginning;
    } cases[] = {
        {QStringLiteral("!!لطفا اطلاعات را کامل کنيد"), QStringLiteral("!!")},
        {QStringLiteral("!! لطفااطلاعات را کامل کنيد"), QStringLiteral("!!")},
        {QStringLiteral("!! دانشجويي با اين کد قبلا ثبت شده است"), QStringLiteral("!!")},
        {QStringLiteral("!! درسي با اين کد قبلا ثبت شده است"), QStringLiteral("!!")},
        {QStringLiteral("جدول stdata.db خراب است"), QStringLiteral("جدول")},
        {QStringLiteral("Table1: Field 'نام' not found"), QStringLiteral("Table1:")},
    };
    vcl::TForm form(vcl::TFormProps(QStringLiteral("FormT")).Bounds(100, 100, 300, 200));
    auto* button = new vcl::TButton(
        &form, vcl::TControlProps(QStringLiteral("Button1")).Bounds(8, 8, 60, 26).TabOrder(0));
    form.Show();
    // The window must really be right-to-left, or the boxes would have no direction to inherit
    // wrongly and the test would show nothing.
    ASSERT_EQ(form.layoutDirection(), Qt::RightToLeft);
    for (const bool error : {false, true}) {
        for (const auto& [text, beginning] : cases) {
            SCOPED_TRACE((error ? "error box: " : "message box: ") + text.toStdString());
            // Set anew in each round, because the handler refers to that round's text and error
            // flag.
            button->OnClick = [&](vcl::TObject*) {
                if (error)
                    throw core::Exception(text);
                vcl::ShowMessage(text);
            };
            QImage drawn;
            QFont font;
            QString shown;
            // AnswerNextBox is not enough here: the label has to be drawn into an image while the
            // box is still up. "qt_msgbox_label" is the name Qt gives the label with the box's
            // text.
            QTimer::singleShot(0, [&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                ASSERT_NE(box, nullptr);
                auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
                ASSERT_NE(label, nullptr);
                drawn = label->grab().toImage();
                font = label->font();
                shown = label->text();
                QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
            });
            QTest::mouseClick(button, Qt::LeftButton);
            // A failed assertion in the timer leaves just the timer's function, so the test itself
            // stops here when nothing was drawn.
            ASSERT_FALSE(drawn.isNull());
            EXPECT_EQ(shown, error ? vcl::TApplication::ErrorBoxText(text) : text);
            // Ink cuts the margins away, so the drawn text starts at x = 0 and its beginning must
            // fit at 0 or 1. In a right-to-left paragraph the leading "!!" would stand at the far
            // right.
            EXPECT_LE(BestFit(Ink(drawn), InkOfLine(beginning, font)), 1)
                << "the text's beginning stands at the left end";
        }
    }
}

} // namespace
