#pragma once

#include "vcl/DialogService.h"
#include "vcl/TForm.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QEventLoop;

namespace core {
class Exception;
}

namespace vcl {

// The application object: owns the windows, runs the program until its main window closes, and
// shows every box, the error box of a handler and the fatal-error box of start-up.
class TApplication {
public:
    // Becomes the program's Application while it lives. Needs a QApplication.
    TApplication();
    // Destroys every window, newest first, and clears its instance pointer.
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    // The program's title: its file name without folder, cut at the first ".", the first character
    // unchanged and every later letter in lower case ("Project1").
    QString Title() const;

    // The one service that shows every message box, error box and modal dialog.
    DialogService& Dialogs();

    // Runs one piece of the operator's input (a click, a change); an error that escapes it is shown
    // in the error box and the program goes on.
    void Dispatch(const std::function<void()>& handler);

    // --- Start-up and the end of the program.

    // Fonts and application settings that every window relies on.
    void Initialize();
    // Creates a window hidden, owned by the application; the first window made is the main window.
    // The instance pointer is set once the window is made and cleared when it is destroyed.
    template <class T> void CreateForm(T*& instance);
    // Shows the main window and handles input until the program is told to end. Uses its own event
    // loop, so that one process can start the program several times.
    void Run();
    // Ends Run once the running handler returns.
    void Terminate();
    bool Terminated() const { return terminated_; }
    TForm* MainForm() const { return mainForm_; }

    // The outermost frame of the program: runs the main sequence; an error that escapes it is shown
    // in the fatal-error box and gives exit code 1, otherwise 0.
    int RunMain(const std::function<void()>& mainSequence);

    // The program file whose name gives the title; by default this process's executable.
    QString ExeName() const;
    void SetExeName(const QString& path) { exeName_ = path; }

    // A service that the caller keeps alive (tests record boxes this way across a whole run).
    void UseDialogs(DialogService& dialogs);

    // The error box for an error that escaped a handler.
    void ShowException(const core::Exception& error);

    // The rules behind the boxes, for the boxes and for tests.
    static QString TitleFromFileName(const QString& path);
    // A full stop is added when the message is not empty and its last character's code is greater
    // than that of ".".
    static QString ErrorBoxText(const QString& message);
    // The offset is that of the code that made the error, in its module; without one the text
    // names no address.
    static QString FatalErrorText(const QString& className, const QString& module,
                                  std::optional<quintptr> offset, const QString& message);
    // An address as an offset into the module that holds it, if it lies in one.
    static std::optional<quintptr> ModuleOffset(const void* address);
    static inline const QString FatalErrorCaption = QStringLiteral("Application Error");

private:
    struct OwnedForm {
        std::unique_ptr<TForm> form;
        std::function<void()> clearInstance;
    };
    void AdoptForm(std::unique_ptr<TForm> form, std::function<void()> clearInstance);
    void ShowFatalError(const QString& className, const QString& message,
                        std::optional<quintptr> offset);

    std::vector<OwnedForm> forms_;
    TForm* mainForm_ = nullptr;
    std::unique_ptr<DialogService> ownDialogs_;
    DialogService* dialogs_ = nullptr;
    QEventLoop* loop_ = nullptr;
    bool terminated_ = false;
    QString exeName_;
    TApplication* previous_ = nullptr;
};

// The program's one application object, through which every window reaches the boxes and the
// main window.
extern TApplication* Application;

// The message box: modal, the application title as caption, no icon, a single "OK" button.
void ShowMessage(const QString& text);

// The operator's input from a control: through Application's dispatch.
void DispatchInput(const std::function<void()>& handler);

template <class T> void TApplication::CreateForm(T*& instance) {
    auto form = std::make_unique<T>();
    instance = form.get();
    AdoptForm(std::move(form), [&instance] { instance = nullptr; });
}

} // namespace vcl
