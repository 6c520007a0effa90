#pragma once

#include <QString>
#include <QStringList>

// Tells in the program's own words that its windows have no display to go to, where Qt would
// end with its advice to reinstall the program.
class DisplayCheck {
public:
    // The messages name the command the user ran: the launcher's, when the launcher started the
    // program (it gives its name in UNITSEL_COMMAND_NAME), or else the program file's own name.
    explicit DisplayCheck(const QString& programPath);

    // The message when nothing names a display or a platform: no DISPLAY, WAYLAND_DISPLAY or
    // QT_QPA_PLATFORM, no -platform among the arguments. Empty when something does.
    QString Missing(const QStringList& arguments) const;
    // From now on, Qt's fatal "no platform plugin could be initialized" (a display named but not
    // reached) ends the program with exit code 1 and this program's message instead.
    void ExplainPlatformFailure() const;
    // The message, naming the displays that were asked for.
    QString Message() const;

private:
    QString command_;
};
