/*
 * Builds the report engine's modal message boxes. Both public calls go through one helper, which
 * relabels whichever standard buttons the caller asked for and returns the result of running the
 * box.
 */
#include "reports/ReportBox.h"

#include "vcl/TApplication.h"

#include <QMessageBox>
#include <QPushButton>

namespace reports {

namespace {

int Show(QMessageBox::Icon icon, const QString& text, QMessageBox::StandardButtons buttons,
         QWidget* parent) {
    QMessageBox box(icon, vcl::Application->Title(), text, buttons, parent);
    box.setObjectName(QString::fromLatin1(ReportBox::kObjectName));
    box.setTextFormat(Qt::PlainText);
    // Right to left, the box mirrors itself and its text is a right-to-left paragraph.
    box.setLayoutDirection(Qt::RightToLeft);
    if (QAbstractButton* ok = box.button(QMessageBox::Ok)) {
        ok->setText(QStringLiteral("تاييد"));
    }
    if (QAbstractButton* yes = box.button(QMessageBox::Yes)) {
        yes->setText(QStringLiteral("بله"));
    }
    // Only a box with a No button gets an explicit default, so pressing Enter straight away on a
    // question declines it.
    if (QAbstractButton* no = box.button(QMessageBox::No)) {
        no->setText(QStringLiteral("خير"));
        box.setDefaultButton(QMessageBox::No);
    }
    return vcl::Application->Dialogs().ExecModal(box);
}

} // namespace

void ReportBox::Error(const QString& text, QWidget* parent) {
    Show(QMessageBox::Critical, text, QMessageBox::Ok, parent);
}

bool ReportBox::Ask(const QString& text, QWidget* parent) {
    // Any result other than Yes counts as no, so a box closed without an answer declines too.
    return Show(QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No, parent) ==
           QMessageBox::Yes;
}

} // namespace reports
