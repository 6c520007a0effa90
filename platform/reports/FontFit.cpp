/*
 * Raises the margins, spacing and minimum sizes of widgets to amounts worked out from their font's
 * metrics. Apply walks all layouts and push buttons below a dialog, while FitText sizes a single
 * edit by the text it holds at the time of the call, so the text has to be set first.
 */
#include "reports/FontFit.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

namespace reports {

namespace {

void FitButton(QPushButton& button) {
    const QFontMetrics metrics(button.font());
    const int line = metrics.height();
    int content = metrics.horizontalAdvance(button.text());
    if (!button.icon().isNull())
        content += button.iconSize().width() + line / 3;
    const QSize hint = button.sizeHint();
    button.setMinimumSize(std::max(hint.width(), content + line),
                          std::max(hint.height(), line * 3 / 2));
}

void FitLayout(QLayout& layout, int room) {
    const QMargins margins = layout.contentsMargins();
    // A layout without margins (a row inside a box) keeps none; the others get the room.
    if (margins != QMargins())
        layout.setContentsMargins(std::max(margins.left(), room), std::max(margins.top(), room),
                                  std::max(margins.right(), room),
                                  std::max(margins.bottom(), room));
    layout.setSpacing(std::max(layout.spacing(), room));
}

} // namespace

void FontFit::Apply(QWidget& dialog) {
    const int room = QFontMetrics(dialog.font()).height() / 3;
    for (QLayout* layout : dialog.findChildren<QLayout*>())
        FitLayout(*layout, room);
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
        FitButton(*button);
}

void FontFit::FitText(QLineEdit& edit) {
    const QFontMetrics metrics(edit.font());
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int most = screen != nullptr ? screen->availableGeometry().width() * 2 / 3 : 1024;
    const int least = metrics.averageCharWidth() * 20;
    // The text with the frame and the edit's own margins round it.
    const QMargins margins = edit.textMargins();
    const int wanted = metrics.horizontalAdvance(edit.text()) + margins.left() + margins.right() +
                       metrics.height();
    // std::clamp needs an upper bound no smaller than the lower one; on a very narrow screen
    // twenty characters can exceed two thirds of it, and then the twenty characters win.
    edit.setMinimumWidth(std::clamp(wanted, least, std::max(least, most)));
}

} // namespace reports
