#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;

namespace reports {

// Stands while a run lays its pages out: modeless, shown at once, with a cancel button that stops
// the layout so that nothing is produced.
class TRvStatusWindow : public QDialog {
    Q_OBJECT

public:
    explicit TRvStatusWindow(const QString& reportTitle, QWidget* parent = nullptr);

    bool Cancelled() const { return cancelled_; }
    void Cancel() { cancelled_ = true; }
    void Update(int rowsDone, int rowCount, int pages);

private:
    void reject() override;

    QLabel* status_;
    QProgressBar* progress_;
    bool cancelled_ = false;
};

} // namespace reports
