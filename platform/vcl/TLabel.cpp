/*
 * Keeps a label's geometry, and the accessible name of the box it is bound to, in step with its
 * text. A caption change passes through both AdjustBounds and NameFocusControl, a font change only
 * resizes, and binding a box names it at once from the present caption.
 */
#include "vcl/TLabel.h"

#include "vcl/TForm.h"

#include <QEvent>
#include <QFontMetrics>

namespace vcl {

TLabel::TLabel(TForm* owner, const TControlProps& props) : QLabel(props.caption, owner) {
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeading | Qt::AlignTop);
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
    // Only the box is named: a combo box's edit field, named too, had its label read twice.
    control->setAccessibleName(AccessibleNameOf(text()));
}

QString TLabel::AccessibleNameOf(const QString& caption) {
    // Trimmed before the colon test, since blanks after the colon would hide it from endsWith; the
    // second trim drops the blanks that stood before it.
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
    // With left 120, width 83 and a new text width of 70, the right-to-left left edge becomes 120
    // + 83 - 70 = 133, and the right side stays at 203.
    const int left =
        layoutDirection() == Qt::RightToLeft ? old.left() + old.width() - width : old.left();
    setGeometry(left, old.top(), width, height);
}

} // namespace vcl
