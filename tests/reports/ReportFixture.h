#pragma once

#include "reports/TRvOutputDialog.h"
#include "support/TempFolder.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>

namespace reportstest {

// What the report tests share: Persian texts, the default project copied into a test's folder,
// the output-options dialog answered, and the status window cancelled at a chosen step.
QString Fa(const char* utf8);

// Copies the default report project (share/rav1.rav) into the folder as rav1.rav; its path.
QString CopyDefaultProject(const testsupport::TempFolder& folder);

// A dialog answer for the dialog service: the output-options dialog set up by the given step
// and accepted; any other dialog rejected.
std::function<int(QDialog&)> AnswerOptions(std::function<void(reports::TRvOutputDialog&)> setup);
// The same with the file destination and this file name.
std::function<int(QDialog&)> ChooseFile(const QString& pdf);
// The same with the printer destination and this printer.
std::function<int(QDialog&)> ChoosePrinter(const QString& printer);

// The same answers, with each of the engine's boxes (ReportBox) first seen to be a right-to-left
// box whose every line is a right-to-left paragraph, its text then kept without the marks that
// make it so, and its OK pressed.
std::function<int(QDialog&)> RecordingBoxes(std::function<int(QDialog&)> answer,
                                            QStringList& texts);

// The PDF files of a folder, by name.
QStringList PdfFiles(const testsupport::TempFolder& folder);

// Presses the status window's cancel button, as the operator's mouse does, the first time its
// status line begins with the given text; looks at every turn of the event loop while it
// lives. Empty: at the first look.
class StatusCancel {
public:
    explicit StatusCancel(QString when = {});

    // The status line seen when the button was pressed; empty while it was not.
    const QString& PressedAt() const { return pressedAt_; }
    // The status line once pressed, as last seen.
    const QString& LastSeen() const { return lastSeen_; }

private:
    void Look();

    QString when_;
    QString pressedAt_;
    QString lastSeen_;
    QTimer timer_;
};

} // namespace reportstest
