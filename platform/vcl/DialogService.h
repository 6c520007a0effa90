#pragma once

#include <QString>

class QDialog;

namespace vcl {

// Every message box, error box and modal dialog of the program goes through the one service that
// the application object holds, so that tests can record them instead of blocking.
class DialogService {
public:
    enum class Box { Message, Error };

    virtual ~DialogService() = default;

    // A modal box with the application title as caption, a single "OK" button, centred.
    virtual void ShowBox(Box kind, const QString& caption, const QString& text) = 0;

    // Runs a modal dialog to its end and returns its result code (QDialog::Accepted or Rejected).
    virtual int ExecModal(QDialog& dialog) = 0;
};

} // namespace vcl
