/*
 * Makes a flat tool button that is named without its caption's symbols and clicked by Enter.
 */
#include "reports/ToolBarButton.h"

#include <QKeyEvent>

namespace reports {

ToolBarButton::ToolBarButton(const QString& text, const QString& name, const QString& tip,
                             QWidget* parent)
    : QToolButton(parent) {
    setText(text);
    setObjectName(name);
    setToolTip(tip);
    setAccessibleName(Words(text));
    setAutoRaise(true);
}

QString ToolBarButton::Words(const QString& caption) {
    QString words;
    for (const QChar ch : caption) {
        const QChar::Category category = ch.category();
        // "Next →" becomes "Next": the arrow is a symbol, and simplified() takes the space it
        // leaves.
        if (category != QChar::Symbol_Math && category != QChar::Symbol_Other)
            words += ch;
    }
    return words.simplified();
}

void ToolBarButton::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // The keypad's Enter carries KeypadModifier, which must not count as a modifier here.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && plain) {
        // A held key presses once, as a held Space does.
        if (!event->isAutoRepeat() && isEnabled())
            click();
        // Accepted even without a click, or the key would go on to the parent widget.
        event->accept();
        return;
    }
    QToolButton::keyPressEvent(event);
}

} // namespace reports
