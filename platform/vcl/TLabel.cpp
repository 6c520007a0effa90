/*
 * A label that fits its size to its caption and passes the caption on as the accessible name of
 * the control beside it. SetCaption and a font change refit the size; SetCaption and
 * SetFocusControl both renew the name, so they may be called in either order.
 */
#include "vcl/TLabel.h"

#include "vcl/TForm.h"

#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QLineEdit>

namespace vcl {

TLabel::TLabel(TForm* owner, const TControlProps& props) : QLabel(props.caption, owner) {
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeading | Qt::AlignTop);
    // AddControl sets the bounds and font that AdjustBounds measures from, so it must come first.
    owner->AddControl(*this, props);
    AdjustBounds();
}

void TLabel::SetCaption(const QString& caption) {
    setText(caption);
    AdjustBounds();
    NameFocusControl();
}

void TLabel::SetFocusControl(QWidget* control) {
    setBuddy(control);
    NameFocusControl();
}

void TLabel::NameFocusControl() {
    QWidget* control = buddy();
    if (control == nullptr)
        return;
    const QString name = AccessibleNameOf(text());
    control->setAccessibleName(name);
    // A combo box's edit field is a child of its own in the accessibility tree, which a screen
    // reader may announce in place of the box.
    if (auto* combo = qobject_cast<QComboBox*>(control); combo != nullptr && combo->lineEdit())
        combo->lineEdit()->setAccessibleName(name);
}

QString TLabel::AccessibleNameOf(const QString& caption) {
    // The first trim brings the colon to the end, the last removes blanks that stood before it.
    QString name = caption.trimmed();
    if (name.endsWith(u':'))
        name.chop(1);
    return name.trimmed();
}

void TLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        AdjustBounds();
}

void TLabel::AdjustBounds() {
    const QFontMetrics metrics(font());
    const int width = metrics.horizontalAdvance(text());
    const int height = metrics.height();
    const QRect old = geometry();
    // Right to left, left 120 and width 83 with a text 70 wide give 120 + 83 - 70 = 133: the right
    // edge stays at 203.
    const int left =
        layoutDirection() == Qt::RightToLeft ? old.left() + old.width() - width : old.left();
    setGeometry(left, old.top(), width, height);
}

} // namespace vcl
