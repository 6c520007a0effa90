/*
 * Stands in for the dialogs: each box and each modal dialog's title is recorded, and the answer
 * comes from the test.
 */
#include "support/RecordingDialogService.h"

#include <QDialog>

namespace testsupport {

void RecordingDialogService::ShowBox(Box kind, const QString& caption, const QString& text) {
    // Recorded before the callback runs, so OnBox already finds the box in Boxes().
    boxes_.push_back({kind, caption, text});
    if (OnBox)
        OnBox(boxes_.back());
}

int RecordingDialogService::ExecModal(QDialog& dialog) {
    dialogs_ << dialog.windowTitle();
    if (!results_.empty()) {
        const int result = results_.front();
        results_.pop_front();
        return result;
    }
    if (OnExec)
        return OnExec(dialog);
    return QDialog::Rejected;
}

QStringList RecordingDialogService::Texts() const {
    QStringList texts;
    for (const Record& box : boxes_)
        texts << box.text;
    return texts;
}

// Drops the records and the queued results; the callbacks OnBox and OnExec stay set.
void RecordingDialogService::Clear() {
    boxes_.clear();
    dialogs_.clear();
    results_.clear();
}

} // namespace testsupport
