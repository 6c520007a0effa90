#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>

namespace deskstest {

// A desk in a process of its own (DeskDriver), its window filled and waiting for the word to
// confirm.
class Desk {
public:
    // place: a folder or a database URL; then the driver's mode and its arguments.
    Desk(const QString& place, const QStringList& arguments);
    ~Desk();
    Desk(const Desk&) = delete;
    Desk& operator=(const Desk&) = delete;

    // Waits until the window is filled; false when the desk ended or timed out first.
    bool WaitReady();
    // Presses the confirm button.
    void Go();
    // Waits for the end and gives what the desk said after "ready", without "done".
    QStringList Finish();
    // Ends the desk at once, as a power cut or a crash would.
    void Kill();

private:
    QProcess process_;
    QByteArray said_;
};

} // namespace deskstest
