#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <chrono>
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
    QStringList Finish(std::chrono::milliseconds bound = std::chrono::minutes(1));
    // The same, ending the desk when it is still at work after the bound (one that waits on a
    // server that never answers): whether it ended by itself.
    bool FinishWithin(std::chrono::milliseconds bound, QStringList& said);
    // Ends the desk at once, as a power cut or a crash would.
    void Kill();

private:
    QProcess process_;
    QByteArray said_;
};

} // namespace deskstest
