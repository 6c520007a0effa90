#include "reports/TRvStatusWindow.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace reports {

TRvStatusWindow::TRvStatusWindow(const QString& reportTitle, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("RvStatusWindow"));
    setWindowTitle(QStringLiteral("Report Status"));
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        new QLabel(QStringLiteral("Generating the report %1").arg(reportTitle), this));
    status_ = new QLabel(QStringLiteral("Starting..."), this);
    status_->setObjectName(QStringLiteral("StatusLabel"));
    layout->addWidget(status_);
    progress_ = new QProgressBar(this);
    progress_->setRange(0, 0);
    layout->addWidget(progress_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("CancelButton"));
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { Cancel(); });
    layout->addWidget(buttons);
    setMinimumWidth(320);
}

void TRvStatusWindow::Update(int rowsDone, int rowCount, int pages) {
    progress_->setRange(0, std::max(rowCount, 1));
    progress_->setValue(rowsDone);
    status_->setText(
        QStringLiteral("Page %1, row %2 of %3").arg(pages).arg(rowsDone).arg(rowCount));
}

// Escape and the close box cancel as the button does; the window itself goes when the run ends.
void TRvStatusWindow::reject() {
    Cancel();
}

} // namespace reports
