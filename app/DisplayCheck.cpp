/*
 * Builds the message for a display that is missing or cannot be reached. Missing looks at the
 * environment and the arguments and hands the text back for the caller to print.
 * ExplainPlatformFailure covers what shows only once Qt tries the display: it stores the text and
 * installs a message handler that prints it and ends the process. The stored text and the earlier
 * handler are shared by the whole process, as a Qt message handler is a plain function without an
 * object.
 */
#include "app/DisplayCheck.h"

#include <QFileInfo>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>

namespace {

QtMessageHandler qtHandler = nullptr;
// What the handler says: made before the failure, which may come from any depth of Qt.
QString platformFailure;

void EndOnPlatformFailure(QtMsgType type, const QMessageLogContext& context,
                          const QString& message) {
    if (type == QtFatalMsg &&
        message.contains(QLatin1String("no Qt platform plugin could be initialized"))) {
        std::fputs(qPrintable(platformFailure + u'\n'), stderr);
        // Ends the process without running destructors or exit handlers, as Qt is still inside its
        // own start-up; returning would let Qt abort after its fatal message.
        std::_Exit(1);
    }
    if (qtHandler != nullptr)
        qtHandler(type, context, message);
}

} // namespace

DisplayCheck::DisplayCheck(const QString& programPath)
    : command_(qEnvironmentVariable("UNITSEL_COMMAND_NAME")) {
    if (command_.isEmpty())
        command_ = QFileInfo(programPath).fileName();
}

QString DisplayCheck::Missing(const QStringList& arguments) const {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        if (!qEnvironmentVariableIsEmpty(name))
            return QString();
    for (const QString& argument : arguments)
        if (argument == QLatin1String("-platform") || argument == QLatin1String("--platform") ||
            argument.startsWith(QLatin1String("-platform=")))
            return QString();
    return Message();
}

void DisplayCheck::ExplainPlatformFailure() const {
    // Set before the handler that prints it goes in. A second call would save the handler as its
    // own predecessor, and passing a message on would never end.
    platformFailure = Message();
    qtHandler = qInstallMessageHandler(EndOnPlatformFailure);
}

QString DisplayCheck::Message() const {
    const QString x11 = qEnvironmentVariable("DISPLAY");
    const QString wayland = qEnvironmentVariable("WAYLAND_DISPLAY");
    // With DISPLAY=:1 alone this becomes " DISPLAY=:1"; the leading blank keeps two entries apart
    // and is trimmed off in the message.
    QString named;
    if (!x11.isEmpty())
        named += QStringLiteral(" DISPLAY=%1").arg(x11);
    if (!wayland.isEmpty())
        named += QStringLiteral(" WAYLAND_DISPLAY=%1").arg(wayland);
    if (named.isEmpty())
        return command_ + QStringLiteral(": There is no display to show the windows on. Start "
                                         "the program on a desktop, or name a running display "
                                         "in DISPLAY (X11) or WAYLAND_DISPLAY (Wayland).");
    // Without Qt's Wayland platform a Wayland desktop is not reached at all.
    return QStringLiteral("%1: The windows cannot be shown on the display named (%2). Start the "
                          "program on a desktop, or name a running display%3.")
        .arg(command_, named.trimmed(),
             wayland.isEmpty() ? QString()
                               : QStringLiteral("; on Wayland the package qt6-wayland must "
                                                "be installed"));
}
