/*
 * Shows a laid-out report in a modal window and sends it on to a printer or a PDF file. Paging and
 * zooming, whether by button, list or key, end in GoTo, SetZoom, FitWidth or FitPage; these change
 * the page widget and then call UpdateControls, which reads the page and zoom back to set the
 * label, arrows and zoom box. A fit is a lasting mode: it is applied again at each resize of the
 * viewport until SetZoom ends it. The document is held by reference, so it must outlive the
 * window.
 */
#include "reports/TRvPreview.h"

#include "reports/OutputFile.h"
#include "reports/PdfOutput.h"
#include "reports/PreviewPage.h"
#include "reports/PrintRun.h"
#include "reports/ReportBox.h"
#include "reports/TRvStatusWindow.h"
#include "reports/ToolBarButton.h"
#include "reports/ValueText.h"
#include "vcl/TApplication.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace reports {

namespace {

// Kept as item data in the zoom box beside the real percentages; being negative, they cannot equal
// a listed size.
constexpr int kFitWidth = -1;
constexpr int kFitPage = -2;
constexpr int kOtherZoom = -3; // a size that is not in the list

QString Percent(int percent) {
    return ValueText::PersianDigits(QString::number(percent)) + QChar(0x066A); // ٪
}

} // namespace

// The tool bar and the page area have to exist before ApplyFit and UpdateControls, which use their
// widgets without a null check.
TRvPreview::TRvPreview(const ReportDocument& document, QStringList printers, QString fileName,
                       QWidget* parent)
    : QDialog(parent), document_(document), printers_(std::move(printers)),
      fileName_(std::move(fileName)) {
    setObjectName(QStringLiteral("RvPreview"));
    setWindowTitle(QStringLiteral("پيش‌نمايش گزارش - %1").arg(document.title));
    setLayoutDirection(Qt::RightToLeft);
    setModal(true);
    setWindowFlag(Qt::WindowMaximizeButtonHint);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(MakeToolBar());
    layout->addWidget(MakePageArea(), 1);

    const QRect screen = QGuiApplication::primaryScreen() != nullptr
                             ? QGuiApplication::primaryScreen()->availableGeometry()
                             : QRect(0, 0, 1024, 768);
    // At most 900 wide: a free area of 1920 x 1080 gives 900 x 972, one of 800 x 600 gives 720 x
    // 540.
    resize(std::min(900, screen.width() * 9 / 10), screen.height() * 9 / 10);
    page_->SetZoom(1.0);
    // The viewport has not had its final size yet; the resize that comes with the layout fits the
    // page again through eventFilter.
    ApplyFit();
    MakeShortcuts();
    UpdateControls();
}

QHBoxLayout* TRvPreview::MakeToolBar() {
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(6, 4, 6, 4);
    auto add = [&](const QString& text, const QString& name, const QString& tip) {
        QToolButton* button = AddButton(text, name, tip);
        bar->addWidget(button);
        return button;
    };
    // Right to left, the first page is at the right: the arrows point the way the pages go.
    firstButton_ = add(QStringLiteral("نخستين ⇥"), QStringLiteral("FirstButton"),
                       QStringLiteral("نخستين صفحه (Home)"));
    priorButton_ = add(QStringLiteral("پيشين →"), QStringLiteral("PriorButton"),
                       QStringLiteral("صفحه‌ي پيشين (Page Up)"));
    pageLabel_ = new QLabel(this);
    pageLabel_->setObjectName(QStringLiteral("PageLabel"));
    pageLabel_->setMinimumWidth(110);
    pageLabel_->setAlignment(Qt::AlignCenter);
    bar->addWidget(pageLabel_);
    nextButton_ = add(QStringLiteral("← بعدي"), QStringLiteral("NextButton"),
                      QStringLiteral("صفحه‌ي بعد (Page Down)"));
    lastButton_ = add(QStringLiteral("⇤ آخرين"), QStringLiteral("LastButton"),
                      QStringLiteral("آخرين صفحه (End)"));
    connect(firstButton_, &QToolButton::clicked, this, [this] { First(); });
    connect(priorButton_, &QToolButton::clicked, this, [this] { Prior(); });
    connect(nextButton_, &QToolButton::clicked, this, [this] { Next(); });
    connect(lastButton_, &QToolButton::clicked, this, [this] { Last(); });
    bar->addSpacing(12);

    zoomBox_ = new QComboBox(this);
    zoomBox_->setObjectName(QStringLiteral("ZoomBox"));
    zoomBox_->addItem(QStringLiteral("پهناي صفحه"), kFitWidth);
    zoomBox_->addItem(QStringLiteral("همه‌ي صفحه"), kFitPage);
    for (int percent : {50, 75, 100, 125, 150, 200, 300}) {
        zoomBox_->addItem(Percent(percent), percent);
    }
    // Qt sends activated only for the operator's choice, not for setCurrentIndex, so ShowZoom can
    // set the box without coming back here.
    connect(zoomBox_, &QComboBox::activated, this, [this](int index) { ZoomChosen(index); });
    auto* zoomLabel = new QLabel(QStringLiteral("بزرگ‌نمايي:"), this);
    zoomLabel->setBuddy(zoomBox_);
    bar->addWidget(zoomLabel);
    bar->addWidget(zoomBox_);
    bar->addSpacing(12);

    QToolButton* printButton =
        add(QStringLiteral("چاپ…"), QStringLiteral("PrintButton"), QStringLiteral("چاپ گزارش"));
    // Print looks at the list again, since it is public and can be called without the button.
    printButton->setEnabled(!printers_.isEmpty());
    connect(printButton, &QToolButton::clicked, this,
            [this] { ReportBox::Run([this] { Print(); }, this); });
    QToolButton* saveButton =
        add(QStringLiteral("ذخيره در پرونده…"), QStringLiteral("SaveButton"),
            QStringLiteral("ذخيره‌ي گزارش در پرونده‌ي PDF"));
    connect(saveButton, &QToolButton::clicked, this,
            [this] { ReportBox::Run([this] { SaveAsPdf(); }, this); });
    bar->addStretch();
    QToolButton* closeButton = add(QStringLiteral("بستن"), QStringLiteral("CloseButton"),
                                   QStringLiteral("بستن پيش‌نمايش"));
    connect(closeButton, &QToolButton::clicked, this, &QDialog::accept);
    return bar;
}

QScrollArea* TRvPreview::MakePageArea() {
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("PreviewScroll"));
    scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll_->setBackgroundRole(QPalette::Dark);
    page_ = new PreviewPage(document_, scroll_);
    // The scroll area is not told to resize its widget, so the page keeps its own size and can be
    // larger than the viewport.
    scroll_->setWidget(page_);
    // The viewport is watched, not the window: its size is the room ApplyFit measures, and it also
    // changes when a scroll bar comes or goes.
    scroll_->viewport()->installEventFilter(this);
    return scroll_;
}

QToolButton* TRvPreview::AddButton(const QString& text, const QString& name, const QString& tip) {
    return new ToolBarButton(text, name, tip, this);
}

int TRvPreview::Page() const {
    return page_->Page();
}

// The number is passed on as it comes: the shortcuts stay live when the arrows are disabled, so
// Page Up on the first page asks for -1. The label is therefore made from the page the widget
// reports back, not from the argument.
void TRvPreview::GoTo(int page) {
    page_->SetPage(page);
    scroll_->verticalScrollBar()->setValue(0);
    UpdateControls();
}

double TRvPreview::Zoom() const {
    return page_->Zoom();
}

// The factor 1.0 is 100 percent. The fit must be dropped here, or the next resize would put the
// fitted zoom back over the one just set.
void TRvPreview::SetZoom(double zoom) {
    fit_ = Fit::None;
    page_->SetZoom(zoom);
    UpdateControls();
}

void TRvPreview::FitWidth() {
    fit_ = Fit::Width;
    ApplyFit();
    UpdateControls();
}

void TRvPreview::FitPage() {
    fit_ = Fit::Page;
    ApplyFit();
    UpdateControls();
}

// Works from the sheet's size at zoom 1.0, so the result does not depend on the zoom in force and
// can be computed again at any resize.
void TRvPreview::ApplyFit() {
    if (fit_ == Fit::None) {
        return;
    }
    const QSize unit = page_->SheetPixels(1.0);
    // The desk margin is taken off on both sides, and the vertical scroll bar's width even while
    // the bar is hidden, so that the page still fits across once the bar appears.
    const QSize room =
        scroll_->viewport()->size() -
        QSize(2 * PreviewPage::kDesk + scroll_->verticalScrollBar()->sizeHint().width(),
              2 * PreviewPage::kDesk);
    // With room for 800 x 600 and a sheet of 1000 x 1200, the width gives 0.8 and the height 0.5;
    // fitting the whole page takes the smaller. The lower bound of 1 keeps an empty sheet from
    // dividing by zero.
    double zoom = static_cast<double>(room.width()) / std::max(1, unit.width());
    if (fit_ == Fit::Page) {
        zoom = std::min(zoom, static_cast<double>(room.height()) / std::max(1, unit.height()));
    }
    page_->SetZoom(zoom);
}

// Listed sizes are whole percentages, so 75 becomes 0.75. The entry for an unlisted size does
// nothing: ShowZoom keeps it only while that zoom is in force.
void TRvPreview::ZoomChosen(int index) {
    const int value = zoomBox_->itemData(index).toInt();
    if (value == kFitWidth) {
        FitWidth();
    } else if (value == kFitPage) {
        FitPage();
    } else if (value != kOtherZoom) {
        SetZoom(value / 100.0);
    }
}

void TRvPreview::UpdateControls() {
    const int pages = document_.PageCount();
    const int page = Page();
    // Pages count from 0 inside and from 1 on the label: page 0 of 3 reads as 1 of 3.
    pageLabel_->setText(QStringLiteral("صفحه‌ي %1 از %2")
                            .arg(ValueText::PersianDigits(QString::number(page + 1)),
                                 ValueText::PersianDigits(QString::number(pages))));
    page_->setAccessibleName(pageLabel_->text());
    // A focused arrow that is about to be disabled hands the focus to the page itself: left to
    // Qt, it would fall to the next box along, the zoom.
    QWidget* focused = focusWidget();
    // A report of one page is at both ends at once, which disables all four arrows.
    const bool atStart = page <= 0;
    const bool atEnd = page + 1 >= pages;
    if ((atStart && (focused == firstButton_ || focused == priorButton_)) ||
        (atEnd && (focused == nextButton_ || focused == lastButton_))) {
        scroll_->setFocus(Qt::OtherFocusReason);
    }
    firstButton_->setEnabled(!atStart);
    priorButton_->setEnabled(!atStart);
    nextButton_->setEnabled(!atEnd);
    lastButton_->setEnabled(!atEnd);
    ShowZoom();
}

// The zoom box shows the zoom in force: a fit, a listed size, or the size the keys made.
void TRvPreview::ShowZoom() {
    // A fit is looked up by its marker even when its zoom happens to equal a listed size. Both
    // markers are in the list, so only a real percentage can be missing below.
    const int wanted = fit_ == Fit::Width  ? kFitWidth
                       : fit_ == Fit::Page ? kFitPage
                                           : static_cast<int>(std::lround(page_->Zoom() * 100.0));
    int index = zoomBox_->findData(wanted);
    const int other = zoomBox_->findData(kOtherZoom);
    // At most one extra entry exists. From 125, one step in makes 156.25, rounded to 156, which is
    // added; the next makes 195 and rewrites the entry; two steps back to 125 remove it.
    if (index < 0 && other < 0) {
        zoomBox_->addItem(Percent(wanted), kOtherZoom);
        index = zoomBox_->count() - 1;
    } else if (index < 0) {
        zoomBox_->setItemText(other, Percent(wanted));
        index = other;
    } else if (other >= 0) {
        zoomBox_->removeItem(other);
        index = zoomBox_->findData(wanted);
    }
    zoomBox_->setCurrentIndex(index);
}

// The paging and zoom keys act wherever the focus is in the preview: as shortcuts, they come
// before the box or button that has it (a zoom box would take Page Down for its own list).
void TRvPreview::MakeShortcuts() {
    // A QShortcut acts by default only while its own window is active, so these keys do not reach
    // into the print or file dialogs opened from here.
    const auto add = [this](const QKeySequence& keys, void (TRvPreview::*action)()) {
        auto* shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, action);
    };
    add(QKeySequence(Qt::Key_Home), &TRvPreview::First);
    add(QKeySequence(Qt::Key_End), &TRvPreview::Last);
    add(QKeySequence(Qt::Key_PageUp), &TRvPreview::Prior);
    add(QKeySequence(Qt::Key_PageDown), &TRvPreview::Next);
    // On many keyboards plus is the shifted equals key; Ctrl with equals spares the operator the
    // Shift.
    for (const QKeySequence& keys :
         {QKeySequence(Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Plus),
          QKeySequence(Qt::CTRL | Qt::Key_Equal)}) {
        add(keys, &TRvPreview::ZoomIn);
    }
    for (const QKeySequence& keys :
         {QKeySequence(Qt::Key_Minus), QKeySequence(Qt::CTRL | Qt::Key_Minus)}) {
        add(keys, &TRvPreview::ZoomOut);
    }
}

// Only looks on: the event still goes its usual way. The controls need no update, for a fit keeps
// its entry in the zoom box whatever its size, and without a fit nothing changes.
bool TRvPreview::eventFilter(QObject* watched, QEvent* event) {
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize) {
        ApplyFit();
    }
    return QDialog::eventFilter(watched, event);
}

void TRvPreview::Print() {
    if (printers_.isEmpty()) {
        return;
    }
    // The system's default printer comes first; without one, the first of the names given to the
    // preview.
    QPrinter printer(QPrinterInfo::defaultPrinter().isNull()
                         ? QPrinterInfo::printerInfo(printers_.constFirst())
                         : QPrinterInfo::defaultPrinter(),
                     QPrinter::HighResolution);
    // QPageLayout takes the size upright and turns it by the orientation. A landscape sheet of 297
    // x 210 mm is therefore given as 210 x 297; passed unturned, it would come out upright.
    const QSizeF portrait =
        document_.landscape ? document_.pageSize.transposed() : document_.pageSize;
    printer.setPageLayout(QPageLayout(
        QPageSize(portrait, QPageSize::Millimeter),
        document_.landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF()));
    printer.setFromTo(1, document_.PageCount());
    QPrintDialog dialog(&printer, this);
    dialog.setObjectName(QStringLiteral("RvPrintDialog"));
    dialog.setLayoutDirection(Qt::RightToLeft);
    dialog.setMinMax(1, document_.PageCount());
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    if (vcl::Application->Dialogs().ExecModal(dialog) != QDialog::Accepted) {
        return;
    }
    // The same road as the output-options dialog's: every choice of the dialog, the status
    // window, its cancel.
    const PrintOptions options = PrintRun::OptionsOf(printer);
    // Comes before the status window is made, so that window is not yet up while the choice is
    // checked.
    PrintRun::CheckPages(document_.PageCount(), options);
    TRvStatusWindow status(document_.title, this);
    status.ShowCentred();
    PrintRun::Print(document_, printer.printerName(), options, status);
}

void TRvPreview::SaveAsPdf() {
    // Without a proposed name, the file is report.pdf in the proposed folder.
    const QString proposed =
        fileName_.isEmpty()
            ? QDir(OutputFile::ProposedFolder()).filePath(QStringLiteral("report.pdf"))
            : fileName_;
    const QString chosen = OutputFile::Choose(proposed, this);
    if (chosen.isEmpty()) {
        return;
    }
    // The proposal's folder and file name go along to complete the choice: for /out/a.pdf these
    // are /out and a.pdf.
    const QString path = OutputFile::Complete(chosen, QFileInfo(proposed).absolutePath(),
                                              QFileInfo(proposed).fileName());
    // The completed path is the one confirmed and written, as it can differ from what was typed.
    if (!OutputFile::Confirm(path, this)) {
        return;
    }
    PdfOutput::Write(document_, path);
}

} // namespace reports
