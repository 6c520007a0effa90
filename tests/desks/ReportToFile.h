#pragma once

#include "reports/TRvOutputDialog.h"
#include "support/RecordingDialogService.h"

#include <QDialog>
#include <QString>

namespace deskstest {

// Answers the report's output-options dialog with the file destination and the given PDF file;
// any other dialog is cancelled.
inline void AnswerReportWithFile(testsupport::RecordingDialogService& boxes, const QString& pdf) {
    boxes.OnExec = [pdf](QDialog& dialog) {
        auto* options = qobject_cast<reports::TRvOutputDialog*>(&dialog);
        if (options == nullptr)
            return int(QDialog::Rejected);
        options->SetDestination(reports::TReportDest::rdFile);
        options->SetFileName(pdf);
        return int(QDialog::Accepted);
    };
}

} // namespace deskstest
