#include "vcl/WidgetDialogService.h"

#include "vcl/LeftToRightTextStyle.h"

#include <QAbstractButton>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>

namespace vcl {

void WidgetDialogService::ShowBox(Box kind, const QString& caption, const QString& text) {
    QMessageBox box;
    box.setObjectName(kind == Box::Error ? QStringLiteral("ErrorBox")
                                         : QStringLiteral("MessageBox"));
    box.setLayoutDirection(Qt::LeftToRight);
    box.setWindowTitle(caption);
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    // Not selectable, so that the label draws the text itself, left to right (whatever script
    // the text begins with), its lines starting at the left.
    box.setTextInteractionFlags(Qt::NoTextInteraction);
    if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
        label->setAlignment(Qt::AlignAbsolute | Qt::AlignLeft | Qt::AlignVCenter);
        label->setStyle(new LeftToRightTextStyle(&box));
    }
    box.setIcon(kind == Box::Error ? QMessageBox::Critical : QMessageBox::NoIcon);
    box.setStandardButtons(QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    // Qt's Persian catalogue would name the standard button; the box keeps its "OK".
    box.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    box.setWindowModality(Qt::ApplicationModal);
    // Centred on the screen, not over whichever window happens to be active.
    box.adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = box.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        box.move(frame.topLeft());
    }
    box.exec();
}

int WidgetDialogService::ExecModal(QDialog& dialog) {
    return dialog.exec();
}

} // namespace vcl
