#pragma once

// Agreed surface of the application object; the window layer fills in the rest.
#include "vcl/DialogService.h"

#include <QString>
#include <functional>
#include <memory>

namespace vcl {

class TApplication {
public:
    // The program's title: its file name without folder, cut at the first ".", the first character
    // unchanged and every later letter in lower case ("Project1").
    QString Title() const;

    // The one service that shows every message box, error box and modal dialog.
    DialogService& Dialogs();
    void SetDialogs(std::unique_ptr<DialogService> dialogs);

    // Runs one piece of the operator's input (a click, a change); an error that escapes it is shown
    // in the error box and the program goes on.
    void Dispatch(const std::function<void()>& handler);
};

// The one application object of the program, like the window library's global.
extern TApplication* Application;

// The message box: modal, the application title as caption, no icon, a single "OK" button.
void ShowMessage(const QString& text);

} // namespace vcl
