#include "vcl/ReadingOrder.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace vcl {

void ReadingOrder::Apply(QLineEdit& edit) {
    // Qt's direction keys are the one way to fix a field's paragraph direction; the text stays as
    // it is and no edit signal is sent.
    QKeyEvent key(QEvent::KeyPress,
                  edit.layoutDirection() == Qt::RightToLeft ? Qt::Key_Direction_R
                                                            : Qt::Key_Direction_L,
                  Qt::NoModifier);
    QCoreApplication::sendEvent(&edit, &key);
}

} // namespace vcl
