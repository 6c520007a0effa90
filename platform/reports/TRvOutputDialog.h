#pragma once

#include "reports/PageSetup.h"
#include "reports/PrintOptions.h"
#include "reports/TReportDest.h"

#include <QDialog>
#include <QStringList>
#include <memory>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QGroupBox;
class QLineEdit;
class QPageSize;
class QPrinter;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace reports {

// The output-options dialog of a run, in Persian and right to left, in the middle of the screen:
// printer (with the printer, copies, collation, duplex, a page range and the printer's setup),
// preview or a PDF file. The printer is there only when the machine has one; the file always is.
class TRvOutputDialog : public QDialog {
    Q_OBJECT

public:
    TRvOutputDialog(QStringList printers, const QString& reportTitle, const PageSetup& page,
                    QWidget* parent = nullptr);
    ~TRvOutputDialog() override;

    bool HasPrinter() const { return !printers_.isEmpty(); }
    TReportDest Destination() const;
    // Choosing the printer on a machine without one leaves the choice as it was.
    void SetDestination(TReportDest destination);
    // The name as it stands in the box; the first absolute name given sets the folder that a
    // name without one goes to.
    QString FileName() const;
    void SetFileName(const QString& fileName);
    // The file the report goes to: the name made whole (folder, ".pdf").
    QString FilePath() const;
    QString PrinterName() const;
    // The printer's choices, the paper of the printer's setup among them.
    PrintOptions Options() const;

    // The paper the operator chose in the printer's setup, or else the report's own, by its
    // print-system name; empty when it has no such name (the printer's own then).
    QString PaperName() const;

protected:
    // With the file chosen: the name is made whole, a folder that cannot take it is reported and
    // an existing file replaced only after a yes; otherwise the dialog stays open.
    void accept() override;
    void showEvent(QShowEvent* event) override;
    // A new font (the desktop's) gives the texts room in its own measure.
    void changeEvent(QEvent* event) override;

private:
    QGroupBox* MakeDestinationGroup();
    QGroupBox* MakePrinterGroup();
    QGroupBox* MakeFileGroup();
    QDialogButtonBox* MakeButtons();
    void Setup();
    void Browse();
    void UpdateControls();
    QPrinter& Printer();
    QPageSize ReportPaper() const;

    QStringList printers_;
    PageSetup page_;
    QString folder_;
    QString proposedName_; // the file name first proposed, for a folder typed alone
    std::unique_ptr<QPrinter> printer_;
    QRadioButton* printerButton_;
    QRadioButton* previewButton_;
    QRadioButton* fileButton_;
    QGroupBox* printerGroup_;
    QComboBox* printerBox_;
    QSpinBox* copiesBox_;
    QCheckBox* collateBox_;
    QComboBox* duplexBox_;
    QRadioButton* allPagesButton_;
    QRadioButton* rangeButton_;
    QSpinBox* fromBox_;
    QSpinBox* toBox_;
    QGroupBox* fileGroup_;
    QLineEdit* fileNameEdit_;
    QPushButton* okButton_;
};

} // namespace reports
