/*
 * Shows the progress of a run that works on the same thread as the window. There is no event loop
 * of its own: ShowCentred and Step process events by hand, and that is how a cancel gets noticed.
 * A cancel merely sets a flag, which the run learns from Step's result or from Cancelled.
 */
#include "reports/TRvStatusWindow.h"

#include "reports/ValueText.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

namespace reports {

namespace {

// How often the window gets to paint and to see its cancel button during a run.
constexpr qint64 kEventIntervalMs = 40;
constexpr int kExposeWaitMs = 1000;

} // namespace

TRvStatusWindow::TRvStatusWindow(const QString& reportTitle, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("RvStatusWindow"));
    setWindowTitle(QStringLiteral("وضعيت گزارش"));
    setLayoutDirection(Qt::RightToLeft);
    setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        new QLabel(QStringLiteral("ساختن گزارش «%1»").arg(ValueText::Isolated(reportTitle)), this));
    status_ = new QLabel(QStringLiteral("آغاز…"), this);
    status_->setObjectName(QStringLiteral("StatusLabel"));
    layout->addWidget(status_);
    progress_ = new QProgressBar(this);
    // An empty range makes the bar show plain activity until the first Step brings a total.
    progress_->setRange(0, 0);
    progress_->setTextVisible(false);
    layout->addWidget(progress_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    cancel->setText(QStringLiteral("انصراف"));
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { Cancel(); });
    layout->addWidget(buttons);
    setMinimumWidth(340);
}

void TRvStatusWindow::ShowCentred() {
    adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    show();
    raise();
    activateWindow();
    QElapsedTimer waited;
    waited.start();
    // Each round handles events for up to about 20 ms. The limit on the wait lets the run go on
    // even if the window is never exposed.
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    } while ((windowHandle() == nullptr || !windowHandle()->isExposed()) &&
             waited.elapsed() < kExposeWaitMs);
    QCoreApplication::processEvents();
    sinceEvents_.start();
}

void TRvStatusWindow::Cancel() {
    cancelled_ = true;
    status_->setText(QStringLiteral("در حال انصراف…"));
}

// Each stage of a run may bring its own total, so the range is set before the value. A total of 0
// becomes 1, because a range of 0 to 0 would bring the busy display back.
bool TRvStatusWindow::Step(const QString& status, int done, int total) {
    if (!cancelled_) {
        status_->setText(status);
    }
    progress_->setRange(0, std::max(total, 1));
    progress_->setValue(done);
    // Steps that come within 40 ms of the last event round skip it, which keeps short steps cheap;
    // the final one, with done equal to total, does not.
    if (!sinceEvents_.isValid() || sinceEvents_.elapsed() >= kEventIntervalMs || done == total) {
        // The window is modal: the other windows get no input here, only their painting.
        QCoreApplication::processEvents();
        sinceEvents_.restart();
    }
    // Read after the events, so a click handled in this very step already counts.
    return !cancelled_;
}

// Escape and the close box cancel as the button does; the window itself goes when the run ends.
void TRvStatusWindow::reject() {
    // The base method is not called, as it would hide the window while the run is still winding
    // down.
    Cancel();
}

} // namespace reports
