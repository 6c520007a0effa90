/*
 * Lets the operator choose where a report goes (printer, preview or PDF file) and with which
 * settings. The constructor builds the groups, then connects their signals to UpdateControls,
 * which enables just what suits the current choice. The caller reads the result through
 * Destination, Options and FilePath. A QPrinter is made only when page setup needs one and is kept
 * until another printer is chosen; until then the paper is the report's own. For a file, accept
 * completes the path and has it confirmed before the dialog closes.
 */
#include "reports/TRvOutputDialog.h"

#include "reports/FontFit.h"
#include "reports/OutputFile.h"
#include "reports/PrintJob.h"
#include "vcl/TApplication.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>

namespace reports {

namespace {

// A label of the dialog that names its box for a screen reader too.
QLabel* LabelFor(const QString& text, QWidget* box, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setBuddy(box);
    QString name = text;
    // The colon is for the eye only, so it is left out of the spoken name.
    name.remove(u':');
    box->setAccessibleName(name.trimmed());
    return label;
}

} // namespace

TRvOutputDialog::TRvOutputDialog(QStringList printers, const QString& reportTitle,
                                 const PageSetup& page, QWidget* parent)
    : QDialog(parent), printers_(std::move(printers)), page_(page) {
    setObjectName(QStringLiteral("RvOutputDialog"));
    setWindowTitle(QStringLiteral("خروجي گزارش"));
    setModal(true);
    setLayoutDirection(Qt::RightToLeft);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("گزارش: %1").arg(reportTitle), this));
    layout->addWidget(MakeDestinationGroup());
    layout->addWidget(MakePrinterGroup());
    layout->addWidget(MakeFileGroup());
    layout->addWidget(MakeButtons());

    // Connected only after all groups are built, because UpdateControls reads widgets from each of
    // them, and MakePrinterGroup already checks a button while the page boxes do not exist yet.
    // One click toggles two buttons and may run the slot twice; it works from the current state,
    // so the repeat changes nothing.
    for (QRadioButton* button :
         {printerButton_, previewButton_, fileButton_, allPagesButton_, rangeButton_}) {
        connect(button, &QRadioButton::toggled, this, [this] { UpdateControls(); });
    }
    connect(fileNameEdit_, &QLineEdit::textChanged, this, [this] { UpdateControls(); });
    // The kept QPrinter belongs to the printer it was made for. Dropping it also drops the paper
    // chosen in page setup, and PaperName goes back to the report's own.
    connect(printerBox_, &QComboBox::currentTextChanged, this, [this] { printer_.reset(); });

    printerButton_->setEnabled(HasPrinter());
    previewButton_->setChecked(true);
    UpdateControls();
    FontFit::Apply(*this);
    FontFit::FitText(*fileNameEdit_);
}

QGroupBox* TRvOutputDialog::MakeDestinationGroup() {
    auto* group = new QGroupBox(QStringLiteral("فرستادن گزارش به"), this);
    auto* row = new QHBoxLayout(group);
    printerButton_ = new QRadioButton(QStringLiteral("چاپگر"), group);
    previewButton_ = new QRadioButton(QStringLiteral("پيش‌نمايش"), group);
    fileButton_ = new QRadioButton(QStringLiteral("پرونده‌ي PDF"), group);
    printerButton_->setObjectName(QStringLiteral("PrinterButton"));
    previewButton_->setObjectName(QStringLiteral("PreviewButton"));
    fileButton_->setObjectName(QStringLiteral("FileButton"));
    row->addWidget(printerButton_);
    row->addWidget(previewButton_);
    row->addWidget(fileButton_);
    return group;
}

QGroupBox* TRvOutputDialog::MakePrinterGroup() {
    printerGroup_ = new QGroupBox(QStringLiteral("چاپگر"), this);
    auto* form = new QFormLayout(printerGroup_);

    printerBox_ = new QComboBox(printerGroup_);
    printerBox_->setObjectName(QStringLiteral("PrinterBox"));
    printerBox_->addItems(printers_);
    const QString defaultPrinter = QPrinterInfo::defaultPrinterName();
    // When the system's default printer is not in the list, the box stays on its first entry.
    if (printers_.contains(defaultPrinter)) {
        printerBox_->setCurrentText(defaultPrinter);
    }
    auto* setupButton = new QPushButton(QStringLiteral("تنظيم…"), printerGroup_);
    setupButton->setObjectName(QStringLiteral("SetupButton"));
    connect(setupButton, &QPushButton::clicked, this,
            [this] { vcl::Application->Dispatch([this] { Setup(); }); });
    auto* printerRow = new QHBoxLayout;
    printerRow->addWidget(printerBox_, 1);
    printerRow->addWidget(setupButton);
    form->addRow(LabelFor(QStringLiteral("نام:"), printerBox_, printerGroup_), printerRow);

    copiesBox_ = new QSpinBox(printerGroup_);
    copiesBox_->setObjectName(QStringLiteral("CopiesBox"));
    copiesBox_->setRange(1, 999);
    collateBox_ = new QCheckBox(QStringLiteral("ترتيب نسخه‌ها"), printerGroup_);
    collateBox_->setObjectName(QStringLiteral("CollateBox"));
    collateBox_->setChecked(true);
    auto* copiesRow = new QHBoxLayout;
    copiesRow->addWidget(copiesBox_);
    copiesRow->addWidget(collateBox_);
    copiesRow->addStretch();
    form->addRow(LabelFor(QStringLiteral("تعداد نسخه:"), copiesBox_, printerGroup_), copiesRow);

    duplexBox_ = new QComboBox(printerGroup_);
    duplexBox_->setObjectName(QStringLiteral("DuplexBox"));
    // Each entry carries its duplex mode as data, which Options casts back, so the captions and
    // their order can change without touching Options.
    duplexBox_->addItem(QStringLiteral("يک رو"), QPrinter::DuplexNone);
    duplexBox_->addItem(QStringLiteral("دو رو، لبه‌ي بلند"),
                        QPrinter::DuplexLongSide);
    duplexBox_->addItem(QStringLiteral("دو رو، لبه‌ي کوتاه"),
                        QPrinter::DuplexShortSide);
    form->addRow(LabelFor(QStringLiteral("دو رو:"), duplexBox_, printerGroup_), duplexBox_);

    allPagesButton_ = new QRadioButton(QStringLiteral("همه"), printerGroup_);
    allPagesButton_->setObjectName(QStringLiteral("AllPagesButton"));
    allPagesButton_->setChecked(true);
    rangeButton_ = new QRadioButton(QStringLiteral("از صفحه‌ي"), printerGroup_);
    rangeButton_->setObjectName(QStringLiteral("RangeButton"));
    fromBox_ = new QSpinBox(printerGroup_);
    fromBox_->setObjectName(QStringLiteral("FromPageBox"));
    fromBox_->setRange(1, 9999);
    // This box has no label of its own, since the radio button before it serves as one; its
    // accessible name is therefore set by hand.
    fromBox_->setAccessibleName(QStringLiteral("از صفحه‌ي"));
    toBox_ = new QSpinBox(printerGroup_);
    toBox_->setObjectName(QStringLiteral("ToPageBox"));
    toBox_->setRange(1, 9999);
    auto* rangeRow = new QHBoxLayout;
    rangeRow->addWidget(allPagesButton_);
    rangeRow->addWidget(rangeButton_);
    rangeRow->addWidget(fromBox_);
    rangeRow->addWidget(LabelFor(QStringLiteral("تا"), toBox_, printerGroup_));
    // Must come after LabelFor, which has just set the accessible name to the short label text;
    // this fuller name replaces it.
    toBox_->setAccessibleName(QStringLiteral("تا صفحه‌ي"));
    rangeRow->addWidget(toBox_);
    rangeRow->addStretch();
    auto* pagesLabel = new QLabel(QStringLiteral("صفحه‌ها:"), printerGroup_);
    // Done without LabelFor, which would overwrite the accessible name of the button with that of
    // the whole row.
    pagesLabel->setBuddy(allPagesButton_);
    form->addRow(pagesLabel, rangeRow);
    return printerGroup_;
}

QGroupBox* TRvOutputDialog::MakeFileGroup() {
    fileGroup_ = new QGroupBox(QStringLiteral("پرونده"), this);
    auto* row = new QHBoxLayout(fileGroup_);
    fileNameEdit_ = new QLineEdit(fileGroup_);
    fileNameEdit_->setObjectName(QStringLiteral("FileNameEdit"));
    fileNameEdit_->setLayoutDirection(Qt::LeftToRight); // a path reads from its root
    auto* browseButton = new QPushButton(QStringLiteral("انتخاب…"), fileGroup_);
    browseButton->setObjectName(QStringLiteral("BrowseButton"));
    connect(browseButton, &QPushButton::clicked, this,
            [this] { vcl::Application->Dispatch([this] { Browse(); }); });
    row->addWidget(LabelFor(QStringLiteral("پرونده‌ي PDF:"), fileNameEdit_, fileGroup_));
    row->addWidget(fileNameEdit_, 1);
    row->addWidget(browseButton);
    return fileGroup_;
}

QDialogButtonBox* TRvOutputDialog::MakeButtons() {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Kept so that UpdateControls can disable it while a file is chosen but has no name.
    okButton_ = buttons->button(QDialogButtonBox::Ok);
    okButton_->setObjectName(QStringLiteral("OkButton"));
    okButton_->setText(QStringLiteral("تاييد"));
    QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    cancel->setText(QStringLiteral("انصراف"));
    // QDialog::accept is virtual, so this connection reaches the override below and its file
    // checks run.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    return buttons;
}

// Defaulted here, where QPrinter is a complete type, so that printer_ can delete it.
TRvOutputDialog::~TRvOutputDialog() = default;

TReportDest TRvOutputDialog::Destination() const {
    if (printerButton_->isChecked()) {
        return TReportDest::rdPrinter;
    }
    // Preview is the answer whenever neither of the other two is checked.
    return fileButton_->isChecked() ? TReportDest::rdFile : TReportDest::rdPreview;
}

void TRvOutputDialog::SetDestination(TReportDest destination) {
    switch (destination) {
    case TReportDest::rdPrinter:
        // Without a printer the request is passed over and the earlier choice stands.
        if (HasPrinter()) {
            printerButton_->setChecked(true);
        }
        break;
    case TReportDest::rdPreview:
        previewButton_->setChecked(true);
        break;
    case TReportDest::rdFile:
        fileButton_->setChecked(true);
        break;
    }
}

QString TRvOutputDialog::FileName() const {
    return fileNameEdit_->text().trimmed();
}

void TRvOutputDialog::SetFileName(const QString& fileName) {
    fileNameEdit_->setText(fileName);
    FontFit::FitText(*fileNameEdit_); // the name proposed or chosen is seen whole
    // Only the first absolute name sets the folder and the proposed name. After /a/b/x.pdf they
    // are /a/b and x.pdf, and a later /c/y.pdf changes the text but not these, so FilePath goes on
    // completing names against the first folder.
    if (folder_.isEmpty() && QFileInfo(fileName).isAbsolute()) {
        folder_ = QFileInfo(fileName).absolutePath();
        proposedName_ = QFileInfo(fileName).fileName();
    }
}

QString TRvOutputDialog::FilePath() const {
    return OutputFile::Complete(FileName(), folder_, proposedName_);
}

void TRvOutputDialog::accept() {
    if (Destination() == TReportDest::rdFile) {
        const QString path = FilePath();
        // With no usable path the dialog simply stays open.
        if (path.isEmpty()) {
            return;
        }
        fileNameEdit_->setText(path); // the file the report goes to, in full
        if (!OutputFile::Confirm(path, this)) {
            return; // stays open for another choice
        }
    }
    QDialog::accept();
}

void TRvOutputDialog::showEvent(QShowEvent* event) {
    // The base class places the dialog itself, so the move has to follow it. The frame is used
    // because move() positions a window by its outer corner: a 600 by 400 frame on a 1920 by 1040
    // area at the origin lands at 660, 320.
    QDialog::showEvent(event);
    // In the middle of the screen, not over whichever window opened it.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void TRvOutputDialog::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // The fit made in the constructor was for the old font, so it is made again.
    if (event->type() == QEvent::FontChange) {
        FontFit::Apply(*this);
        FontFit::FitText(*fileNameEdit_);
    }
}

QString TRvOutputDialog::PrinterName() const {
    return printerBox_->currentText();
}

PrintOptions TRvOutputDialog::Options() const {
    PrintOptions options;
    options.copies = copiesBox_->value();
    options.collate = collateBox_->isChecked();
    options.duplex = static_cast<QPrinter::DuplexMode>(duplexBox_->currentData().toInt());
    if (rangeButton_->isChecked()) {
        // An end before the start is raised to it: from 5 to 3 prints page 5 alone. When all pages
        // are chosen the list stays empty, which the print loop takes as every page.
        options.pages.addRange(fromBox_->value(), std::max(fromBox_->value(), toBox_->value()));
    }
    options.paper = PaperName();
    return options;
}

QPrinter& TRvOutputDialog::Printer() {
    if (!printer_) {
        printer_ = std::make_unique<QPrinter>(QPrinterInfo::printerInfo(PrinterName()),
                                              QPrinter::HighResolution);
        // Page setup opens on the report's paper and orientation. Its changes stay in this object,
        // from which PaperName reads the paper.
        printer_->setPageLayout(QPageLayout(
            ReportPaper(), page_.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
            QMarginsF()));
    }
    return *printer_;
}

QPageSize TRvOutputDialog::ReportPaper() const {
    // QPageSize describes the upright sheet and the layout holds the orientation, so a landscape
    // size is turned first: 297 by 210 becomes 210 by 297, which is recognised as A4. A size that
    // matches no standard paper becomes a custom one, and its name is empty.
    const QSizeF portrait = page_.landscape ? page_.size.transposed() : page_.size;
    return QPageSize(portrait, QPageSize::Millimeter);
}

QString TRvOutputDialog::PaperName() const {
    if (!printer_) {
        // The report's own paper, as the preview's print dialog starts from.
        return PrintJob::PaperName(ReportPaper());
    }
    return PrintJob::PaperName(printer_->pageLayout().pageSize());
}

void TRvOutputDialog::Setup() {
    if (!HasPrinter()) {
        return;
    }
    QPageSetupDialog dialog(&Printer(), this);
    dialog.setLayoutDirection(Qt::RightToLeft);
    // The result is not needed: accepted settings are already in the printer's layout.
    vcl::Application->Dialogs().ExecModal(dialog);
}

void TRvOutputDialog::Browse() {
    const QString current = FilePath();
    // The dialog's own OK asks before an existing file is replaced.
    const QString chosen = OutputFile::Choose(
        current.isEmpty() ? QDir(folder_).filePath(proposedName_) : current, this);
    // An empty answer means nothing was chosen, so the present name is kept.
    if (!chosen.isEmpty()) {
        SetFileName(chosen);
    }
}

void TRvOutputDialog::UpdateControls() {
    const TReportDest destination = Destination();
    printerGroup_->setEnabled(HasPrinter() && destination == TReportDest::rdPrinter);
    fromBox_->setEnabled(rangeButton_->isChecked());
    toBox_->setEnabled(rangeButton_->isChecked());
    fileGroup_->setEnabled(destination == TReportDest::rdFile);
    // FileName is trimmed, so a name of spaces alone also keeps OK disabled. The printer and the
    // preview need no name.
    okButton_->setEnabled(destination != TReportDest::rdFile || !FileName().isEmpty());
}

} // namespace reports
