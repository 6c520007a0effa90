#include "vcl/TComboBoxAccessible.h"

#include "vcl/InstallAccessible.h"
#include "vcl/TComboBox.h"

#include <QAbstractItemView>
#include <QLineEdit>

namespace vcl {

TComboBoxAccessible::TComboBoxAccessible(TComboBox* box)
    : QAccessibleWidget(box, QAccessible::ComboBox) {}

void TComboBoxAccessible::Install() {
    InstallAccessible<TComboBox, TComboBoxAccessible>();
}

TComboBox* TComboBoxAccessible::Box() const {
    // The cast holds because the constructor takes nothing but a TComboBox.
    return static_cast<TComboBox*>(widget());
}

QString TComboBoxAccessible::text(QAccessible::Text t) const {
    // Only the value is answered here; other texts, the name among them, come from
    // QAccessibleWidget.
    if (t == QAccessible::Value)
        return Box()->lineEdit()->text();
    return QAccessibleWidget::text(t);
}

// Child 0 is the drop-down list, child 1 the edit field, as in Qt's own interface.
int TComboBoxAccessible::childCount() const {
    return 2;
}

QAccessibleInterface* TComboBoxAccessible::child(int index) const {
    switch (index) {
    case 0:
        // The entries the list would show: a list still to come comes first.
        Box()->ComeItems();
        return QAccessible::queryAccessibleInterface(Box()->view());
    case 1:
        return QAccessible::queryAccessibleInterface(Box()->lineEdit());
    default:
        return nullptr;
    }
}

int TComboBoxAccessible::indexOfChild(const QAccessibleInterface* child) const {
    if (child == nullptr)
        return -1;
    if (child->object() == Box()->view())
        return 0;
    if (child->object() == Box()->lineEdit())
        return 1;
    return -1;
}

QAccessibleInterface* TComboBoxAccessible::childAt(int x, int y) const {
    QLineEdit* edit = Box()->lineEdit();
    // The point arrives in screen coordinates. One outside the field, such as on the drop-down
    // arrow, gives null.
    const QPoint local = edit->mapFromGlobal(QPoint(x, y));
    return edit->rect().contains(local) ? child(1) : nullptr;
}

QAccessibleInterface* TComboBoxAccessible::focusChild() const {
    // The box is its edit field's focus proxy: the field never has the focus itself, but it is
    // where the operator types.
    return child(1);
}

QStringList TComboBoxAccessible::actionNames() const {
    return {showMenuAction(), pressAction()};
}

QString TComboBoxAccessible::localizedActionDescription(const QString& actionName) const {
    // Looked up in QComboBox's translation context, so Qt's own translation of the phrase is used
    // when loaded.
    if (actionName == showMenuAction() || actionName == pressAction())
        return QComboBox::tr("Open the combo box selection popup");
    return {};
}

void TComboBoxAccessible::doAction(const QString& actionName) {
    if (actionName != showMenuAction() && actionName != pressAction())
        return;
    // Both actions toggle: either one closes a list that is already open.
    if (Box()->view()->isVisible())
        Box()->hidePopup();
    else
        Box()->showPopup();
}

QStringList TComboBoxAccessible::keyBindingsForAction(const QString&) const {
    return {};
}

} // namespace vcl
