/*
 * Holds the program together: RunMain wraps the main sequence, in which windows are handed to
 * AdoptForm and Run then waits in an event loop until Terminate. Errors take two ways out. One
 * that escapes a handler passes through Dispatch to a box and the loop goes on, while one that
 * escapes the main sequence ends in the fatal box and exit code 1. Both ways fetch the box service
 * from Dialogs.
 */
#include "vcl/TApplication.h"

#include "core/Exception.h"
#include "vcl/FontSetup.h"
#include "vcl/Translations.h"
#include "vcl/WidgetDialogService.h"

#include <QApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <dlfcn.h>

namespace vcl {

TApplication* Application = nullptr;

TApplication::TApplication() : previous_(Application) {
    Application = this;
}

TApplication::~TApplication() {
    // Each entry leaves the list and its instance pointer is cleared before the window is
    // destroyed, so code run by that destruction finds neither. Application still points here
    // until the loop is done.
    while (!forms_.empty()) {
        OwnedForm owned = std::move(forms_.back());
        forms_.pop_back();
        owned.clearInstance();
        if (owned.form.get() == mainForm_)
            mainForm_ = nullptr;
        owned.form.reset();
    }
    Application = previous_;
}

void TApplication::Initialize() {
    FontSetup::Install();
    Translations::Install();
    // The program ends when its main window closes, not when the last window disappears.
    QApplication::setQuitOnLastWindowClosed(false);
}

void TApplication::AdoptForm(std::unique_ptr<TForm> form, std::function<void()> clearInstance) {
    // The pointer must be read before the move below empties form.
    if (mainForm_ == nullptr)
        mainForm_ = form.get();
    forms_.push_back({std::move(form), std::move(clearInstance)});
}

void TApplication::Run() {
    if (mainForm_ != nullptr && !terminated_)
        mainForm_->Show();
    // Tested again because showing the window can run code that calls Terminate while there is no
    // loop yet to exit.
    if (terminated_)
        return;
    QEventLoop loop;
    loop_ = &loop;
    loop.exec();
    // The loop is a local object, so the pointer must not outlive it.
    loop_ = nullptr;
}

void TApplication::Terminate() {
    // Nothing resets this flag: a later Run on the same object returns at once.
    terminated_ = true;
    if (loop_ != nullptr)
        loop_->exit(0);
}

int TApplication::RunMain(const std::function<void()>& mainSequence) {
    try {
        mainSequence();
        return 0;
    } catch (const core::Exception& error) {
        ShowFatalError(error.ClassName(), error.Message(), ModuleOffset(error.Origin()));
    } catch (const std::exception& error) {
        // Made outside the program's code: no address to give.
        ShowFatalError(QStringLiteral("Exception"), QString::fromUtf8(error.what()), {});
    }
    return 1;
}

std::optional<quintptr> TApplication::ModuleOffset(const void* address) {
    // An offset into the module stays the same from run to run, where the address itself moves
    // with the module's load address.
    Dl_info info{};
    // dladdr returns 0 when the address lies in no loaded module.
    if (address == nullptr || dladdr(address, &info) == 0 || info.dli_fbase == nullptr)
        return std::nullopt;
    return reinterpret_cast<quintptr>(address) - reinterpret_cast<quintptr>(info.dli_fbase);
}

void TApplication::ShowFatalError(const QString& className, const QString& message,
                                  std::optional<quintptr> offset) {
    const QString module = QFileInfo(ExeName()).fileName();
    Dialogs().ShowBox(DialogService::Box::Error, FatalErrorCaption,
                      FatalErrorText(className, module, offset, message));
}

QString TApplication::ExeName() const {
    return exeName_.isEmpty() ? QCoreApplication::applicationFilePath() : exeName_;
}

QString TApplication::Title() const {
    return TitleFromFileName(ExeName());
}

DialogService& TApplication::Dialogs() {
    // Made on first use, so a service given to UseDialogs before any box means the default one is
    // never built.
    if (dialogs_ == nullptr) {
        ownDialogs_ = std::make_unique<WidgetDialogService>();
        dialogs_ = ownDialogs_.get();
    }
    return *dialogs_;
}

void TApplication::UseDialogs(DialogService& dialogs) {
    // Destroys the default service, so references to it from earlier Dialogs calls end here.
    ownDialogs_.reset();
    dialogs_ = &dialogs;
}

void TApplication::Dispatch(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const core::Exception& error) {
        ShowException(error);
    } catch (const std::exception& error) {
        ShowException(core::Exception(QString::fromUtf8(error.what())));
    }
}

void TApplication::ShowException(const core::Exception& error) {
    Dialogs().ShowBox(DialogService::Box::Error, Title(), ErrorBoxText(error.Message()));
}

QString TApplication::TitleFromFileName(const QString& path) {
    // With no separator both searches give -1 and the whole path is kept. "/opt/PROJECT1.2.bin"
    // becomes "PROJECT1.2.bin", then "PROJECT1", then "Project1".
    QString name = path.mid(std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\')) + 1);
    const qsizetype dot = name.indexOf(u'.');
    if (dot >= 0)
        name.truncate(dot);
    if (name.isEmpty())
        return name;
    return name.left(1) + name.mid(1).toLower();
}

QString TApplication::ErrorBoxText(const QString& message) {
    // "Done" becomes "Done." and "Why?" becomes "Why?.", but "Stop!" stays, since "!" has a lower
    // code than ".".
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + u'.';
    return message;
}

QString TApplication::FatalErrorText(const QString& className, const QString& module,
                                     std::optional<quintptr> offset, const QString& message) {
    // All texts go in through one arg call, so a "%1" inside the message is not taken for a place
    // marker.
    if (!offset)
        return QStringLiteral("Exception %1 in module %2.\n%3")
            .arg(className, module, ErrorBoxText(message));
    // The offset is padded to eight hexadecimal digits: 0x1a2b is shown as 00001A2B.
    return QStringLiteral("Exception %1 in module %2 at %3.\n%4")
        .arg(className, module, QStringLiteral("%1").arg(*offset, 8, 16, QChar(u'0')).toUpper(),
             ErrorBoxText(message));
}

void ShowMessage(const QString& text) {
    Application->Dialogs().ShowBox(DialogService::Box::Message, Application->Title(), text);
}

void DispatchInput(const std::function<void()>& handler) {
    if (Application != nullptr) {
        Application->Dispatch(handler);
        return;
    }
    // No application object (a control made on its own): the error must still not escape into
    // Qt's event delivery.
    try {
        handler();
    } catch (const std::exception& error) {
        qWarning("unhandled error: %s", error.what());
    }
}

} // namespace vcl
