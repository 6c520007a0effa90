// The output-options dialog at the desktop's font sizes, on a real display of a usual size (this
// program runs under Xvfb): the dialog is laid out as the operator sees it.
#include "reports/TRvOutputDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using reports::TReportDest;
using reports::TRvOutputDialog;

// The desktop's font, from the usual size to a large one: every text of the dialog stands whole,
// with room between it and the edges of its button, no control overlaps another, the proposed
// file is seen whole, and the dialog stays on the screen.
TEST(OutputDialogFont, GrowsWithTheDesktopFontNothingCutOrTouching) {
    const QFont desktop = QApplication::font();
    const QString path =
        QStringLiteral("/home/operator/گزارش‌ها/گزارش-مريم-احمدي.pdf");
    for (const int points : {9, 14, 20}) {
        SCOPED_TRACE(points);
        QFont font = desktop;
        font.setPointSize(points);
        QApplication::setFont(font);
        TRvOutputDialog dialog({QStringLiteral("Office_Printer")},
                               QStringLiteral("گزارش واحد گيري"), reports::PageSetup{});
        dialog.SetFileName(path);
        dialog.SetDestination(TReportDest::rdFile);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        const int line = QFontMetrics(font).height();

        for (const QWidget* widget : dialog.findChildren<QWidget*>()) {
            if (!widget->isVisible())
                continue;
            const std::string name =
                widget->objectName().toStdString() + " " + widget->metaObject()->className();
            if (qobject_cast<const QLabel*>(widget) ||
                qobject_cast<const QAbstractButton*>(widget)) {
                EXPECT_GE(widget->width(), widget->sizeHint().width()) << name;
            }
            if (const auto* button = qobject_cast<const QPushButton*>(widget)) {
                const QFontMetrics metrics(button->font());
                int content = metrics.horizontalAdvance(button->text());
                if (!button->icon().isNull())
                    content += button->iconSize().width();
                EXPECT_GE(button->width() - content, line / 2) << name; // a quarter line a side
                EXPECT_GE(button->height() - metrics.height(), line / 3) << name;
            }
            // Siblings side by side, none over another, each inside its parent.
            const QWidget* parent = widget->parentWidget();
            EXPECT_TRUE(QRect(QPoint(), parent->size()).contains(widget->geometry())) << name;
            for (const QWidget* other :
                 parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (other != widget && other->isVisible() && !other->isWindow()) {
                    EXPECT_FALSE(widget->geometry().intersects(other->geometry()))
                        << name << " over " << other->objectName().toStdString();
                }
            }
        }
        const auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("FileNameEdit"));
        ASSERT_NE(edit, nullptr);
        EXPECT_GE(edit->width(), QFontMetrics(edit->font()).horizontalAdvance(path) + line / 2);
        EXPECT_TRUE(
            QGuiApplication::primaryScreen()->availableGeometry().contains(dialog.frameGeometry()));
        dialog.hide();
    }
    QApplication::setFont(desktop);
}

} // namespace
