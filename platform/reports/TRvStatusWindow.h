#pragma once

#include <QDialog>
#include <QElapsedTimer>

class QLabel;
class QProgressBar;

namespace reports {

// Stands while a run lays its pages out and writes or prints them: modal for the whole program,
// so that no other window's handler runs before the run ends, and on the screen from the start.
// Its cancel button (Escape, the close box) stops the run so that nothing is produced.
class TRvStatusWindow : public QDialog {
    Q_OBJECT

public:
    explicit TRvStatusWindow(const QString& reportTitle, QWidget* parent = nullptr);

    // Shows the window in the middle of the screen and waits (a second at most) until the window
    // system has put it on the screen.
    void ShowCentred();
    // Tells how far the run has got and, now and then, lets the window paint itself and see its
    // cancel button; false once the operator has cancelled.
    bool Step(const QString& status, int done, int total);

    bool Cancelled() const { return cancelled_; }
    // From here on the window tells that the run is being cancelled, whatever step comes.
    void Cancel();

private:
    void reject() override;

    QLabel* status_;
    QProgressBar* progress_;
    QElapsedTimer sinceEvents_;
    bool cancelled_ = false;
};

} // namespace reports
