/*
 * Takes a report and its rows through the options dialog, the layout and the chosen output. The
 * status window links the stages: each one reports through a callback that returns the result of
 * Step, so a cancel reaches the layout, the PDF writer and the print job in the same way. The
 * finished document belongs to Execute and is lent to the output by reference.
 */
#include "reports/TRvSystem.h"

#include "reports/FontMeasure.h"
#include "reports/LayoutEngine.h"
#include "reports/PdfOutput.h"
#include "reports/PrintJob.h"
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
    // A cancel may arrive with the last step, when the layout is already complete; the document is
    // dropped then too.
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

void Print(const ReportDocument& document, const TRvOutputDialog& options,
           TRvStatusWindow& status) {
    const QString printer = options.PrinterName();
    PrintJob::Send(
        document, printer, options.Options(), options.PaperName(), [&](int done, int sheets) {
            // Once done reaches the number of sheets, as in 5 of 5, none is left to build and the
            // text changes to the handing over to the printer.
            const QString text =
                done < sheets
                    ? QStringLiteral("ساختن برگ %1 از %2").arg(Digits(done), Digits(sheets))
                    : QStringLiteral("فرستادن به چاپگر «%1»").arg(ValueText::Isolated(printer));
            return status.Step(text, done, sheets);
        });
}

} // namespace

TRvSystem::TRvSystem() : date_(QDate::currentDate()) {}

void TRvSystem::Execute(const ReportDefinition& report, const ReportData& data) {
    const QStringList printers = QPrinterInfo::availablePrinterNames();
    // Stays alive after it closes, since the destination, path and print settings are read from it
    // once the layout is done.
    TRvOutputDialog options(printers, report.caption, report.page, QApplication::activeWindow());
    options.SetFileName(outputFileName_);
    if (vcl::Application->Dialogs().ExecModal(options) != QDialog::Accepted) {
        return;
    }

    // The status window stands from the first page laid out until the file is written or the
    // job handed over; the preview comes after it.
    TRvStatusWindow status(report.caption, QApplication::activeWindow());
    // Has to come before LayOut, which keeps this thread busy and lets events through in Step
    // alone.
    status.ShowCentred();
    const std::optional<ReportDocument> document = LayOut(report, data, date_, status);
    if (!document) {
        return;
    }
    switch (options.Destination()) {
    case TReportDest::rdFile:
        WriteFile(*document, options.FilePath(), status);
        break;
    case TReportDest::rdPreview: {
        // No further steps come while the preview is open, so this application-modal window is
        // taken off the screen first.
        status.hide();
        // Gets the name proposed before the options dialog, not one typed there. The preview
        // refers to the document, which outlives it here.
        TRvPreview preview(*document, printers, outputFileName_, QApplication::activeWindow());
        vcl::Application->Dialogs().ExecModal(preview);
        break;
    }
    case TReportDest::rdPrinter:
        Print(*document, options, status);
        break;
    }
}

} // namespace reports
