/*
 * Opens a line edit's context menu with a synthetic event, then picks the translated entry by
 * keyboard, failing the test if the menu or entry is missing.
 */
#include "support/EditMenu.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

namespace testsupport {

void ChooseFromEditMenu(QLineEdit* field, const char* entry) {
    // What the window system sends the field for a right click.
    const QPoint at = field->rect().center();
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, field->mapToGlobal(at));
    QCoreApplication::sendEvent(field, &click);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr) << "no context menu";
    const QString text = QCoreApplication::translate("QLineEdit", entry);
    for (QAction* action : menu->actions()) {
        // Qt appends the shortcut after a tab, so only the part before it is compared.
        if (action->text().section(u'\t', 0, 0) == text) {
            ASSERT_TRUE(action->isEnabled()) << entry;
            menu->setActiveAction(action);
            QTest::keyClick(menu, Qt::Key_Return);
            return;
        }
    }
    // A popup left open would stay active for later steps.
    menu->close();
    ADD_FAILURE() << "no entry " << entry;
}

} // namespace testsupport
