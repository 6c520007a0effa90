#pragma once

#include "vcl/DialogService.h"

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <vector>

namespace testsupport {

// A DialogService for tests: records every box instead of showing it, and answers modal dialogs
// from a queue of results or a callback (default: Rejected) instead of blocking.
class RecordingDialogService : public vcl::DialogService {
public:
    using Box = vcl::DialogService::Box;

    struct Record {
        Box kind;
        QString caption;
        QString text;
        friend bool operator==(const Record&, const Record&) = default;
    };

    void ShowBox(Box kind, const QString& caption, const QString& text) override;
    // Takes the next queued result if there is one, else asks OnExec, else Rejected.
    int ExecModal(QDialog& dialog) override;

    const std::vector<Record>& Boxes() const { return boxes_; }
    // The texts of the boxes shown, in order.
    QStringList Texts() const;
    // The window titles of the modal dialogs run, in order.
    const QStringList& Dialogs() const { return dialogs_; }
    void Clear();

    void QueueResult(int result) { results_.push_back(result); }
    // Called for each box as it is shown (for instance to act while a handler waits on it).
    std::function<void(const Record&)> OnBox;
    // Called for each modal dialog that has no queued result; may drive the dialog and return
    // its result.
    std::function<int(QDialog&)> OnExec;

private:
    std::vector<Record> boxes_;
    QStringList dialogs_;
    std::deque<int> results_;
};

} // namespace testsupport
