/*
 * Takes a report from its rows to the chosen output. Execute asks for the destination, then
 * Produce lays out the pages and hands the document to the PDF writer, the preview or the printer.
 * One status window serves layout and output; the callbacks return the answer of its Step, which
 * is false after a cancel, and so carry the cancel into the work.
 */
#include "reports/TRvSystem.h"

#include "reports/FontMeasure.h"
#include "reports/LayoutEngine.h"
#include "reports/PdfOutput.h"
#include "reports/PrintRun.h"
#include "reports/ReportBox.h"
#include "reports/TRvOutputDialog.h"
#include "reports/TRvPreview.h"
#include "reports/TRvStatusWindow.h"
#include "reports/ValueText.h"
#include "vcl/TApplication.h"

#include <QApplication>
#include <QPrinterInfo>

namespace reports {

namespace {

QString Digits(int number) {
    return ValueText::PersianDigits(QString::number(number));
}

std::optional<ReportDocument> LayOut(const ReportDefinition& report, const ReportData& data,
                                     QDate date, TRvStatusWindow& status) {
    const FontMeasure measure;
    LayoutEngine layout(report, data, date, measure);
    std::optional<ReportDocument> document = layout.Run([&](int rowsDone, int rowCount, int pages) {
        return status.Step(QStringLiteral("چيدن صفحه‌ي %1").arg(Digits(pages)), rowsDone,
                           rowCount);
    });
    // A cancel discards the document even if the layout returned one, so no part of a report
    // reaches an output.
    if (status.Cancelled()) {
        return std::nullopt;
    }
    return document;
}

void WriteFile(const ReportDocument& document, const QString& path, TRvStatusWindow& status) {
    PdfOutput::Write(document, path, [&](int done, int pages) {
        return status.Step(
            QStringLiteral("نوشتن صفحه‌ي %1 از %2").arg(Digits(done), Digits(pages)),
            done, pages);
    });
}

} // namespace

// The date is fixed when the engine is made, not at each run.
TRvSystem::TRvSystem() : date_(QDate::currentDate()) {}

void TRvSystem::Execute(const ReportDefinition& report, const ReportData& data) {
    const QStringList printers = QPrinterInfo::availablePrinterNames();
    TRvOutputDialog options(printers, report.caption, report.page, QApplication::activeWindow());
    options.SetFileName(outputFileName_);
    if (vcl::Application->Dialogs().ExecModal(options) != QDialog::Accepted) {
        return;
    }
    // From here on the run is the engine's own: what stops it is told in the engine's box, once
    // the status window has gone.
    QWidget* opener = QApplication::activeWindow();
    // The closed dialog stays alive through the run: Produce reads the destination, path and
    // printer options from it.
    ReportBox::Run([&] { Produce(report, data, options, printers); }, opener);
}

void TRvSystem::Produce(const ReportDefinition& report, const ReportData& data,
                        const TRvOutputDialog& options, const QStringList& printers) const {
    // The status window stands from the first page laid out until the file is written or the
    // job handed over; the preview comes after it.
    TRvStatusWindow status(report.caption, QApplication::activeWindow());
    status.ShowCentred();
    const std::optional<ReportDocument> document = LayOut(report, data, date_, status);
    // Empty after a cancel; the run then ends without output.
    if (!document) {
        return;
    }
    switch (options.Destination()) {
    case TReportDest::rdFile:
        WriteFile(*document, options.FilePath(), status);
        break;
    case TReportDest::rdPreview: {
        // The status window is modal for the whole program and would block the preview if it
        // stayed up.
        status.hide();
        // The preview keeps a reference to the document, which lives here until the modal call has
        // returned.
        TRvPreview preview(*document, printers, outputFileName_, QApplication::activeWindow());
        vcl::Application->Dialogs().ExecModal(preview);
        break;
    }
    case TReportDest::rdPrinter:
        PrintRun::Print(*document, options.PrinterName(), options.Options(), status);
        break;
    }
}

} // namespace reports
