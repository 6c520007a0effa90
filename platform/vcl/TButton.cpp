/*
 * Brings mouse, Space and Enter presses together in Qt's clicked signal, whose slot runs Click
 * inside DispatchInput.
 */
#include "vcl/TButton.h"

#include "vcl/TApplication.h"
#include "vcl/TForm.h"

#include <QKeyEvent>

namespace vcl {

TButton::TButton(TForm* owner, const TControlProps& props) : QPushButton(props.caption, owner) {
    owner->AddControl(*this, props);
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, [this] { DispatchInput([this] { Click(); }); });
}

void TButton::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // Enter on the number pad carries KeypadModifier, so that bit is masked out before testing
    // that no modifier is held.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && plain) {
        // A held key presses once, as a held Space does.
        if (!event->isAutoRepeat())
            click();
        event->accept();
        return;
    }
    QPushButton::keyPressEvent(event);
}

void TButton::Click() {
    if (OnClick)
        OnClick(this);
}

} // namespace vcl
