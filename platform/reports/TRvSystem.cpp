#include "reports/TRvSystem.h"

#include "reports/FontMeasure.h"
#include "reports/LayoutEngine.h"
#include "reports/PdfOutput.h"
#include "reports/PrintLoop.h"
#include "reports/TRvOutputDialog.h"
#include "reports/TRvPreview.h"
#include "reports/TRvStatusWindow.h"
#include "reports/ValueText.h"
#include "vcl/TApplication.h"

#include <QApplication>
#include <QPrinter>
#include <QPrinterInfo>

namespace reports {

namespace {

QString Digits(int number) {
    return ValueText::PersianDigits(QString::number(number));
}

} // namespace

TRvSystem::TRvSystem() : date_(QDate::currentDate()) {}

void TRvSystem::Execute(const ReportDefinition& report, const ReportData& data) {
    const QStringList printers = QPrinterInfo::availablePrinterNames();
    TRvOutputDialog options(printers, report.caption, report.page, QApplication::activeWindow());
    options.SetFileName(outputFileName_);
    if (vcl::Application->Dialogs().ExecModal(options) != QDialog::Accepted) {
        return;
    }
    const TReportDest destination = options.Destination();

    // The status window stands from the first page laid out to the last one written or printed;
    // the preview comes after it.
    std::optional<ReportDocument> document;
    const FontMeasure measure;
    TRvStatusWindow status(report.caption, QApplication::activeWindow());
    status.ShowCentred();
    LayoutEngine layout(report, data, date_, measure);
    document = layout.Run([&](int rowsDone, int rowCount, int pages) {
        return status.Step(QStringLiteral("چيدن صفحه‌ي %1").arg(Digits(pages)), rowsDone,
                           rowCount);
    });
    if (!document || status.Cancelled()) {
        return;
    }

    switch (destination) {
    case TReportDest::rdFile:
        PdfOutput::Write(*document, options.FilePath(), [&](int done, int pages) {
            return status.Step(QStringLiteral("نوشتن صفحه‌ي %1 از %2")
                                   .arg(Digits(done), Digits(pages)),
                               done, pages);
        });
        break;
    case TReportDest::rdPreview: {
        status.hide();
        TRvPreview preview(*document, printers, outputFileName_, QApplication::activeWindow());
        vcl::Application->Dialogs().ExecModal(preview);
        break;
    }
    case TReportDest::rdPrinter: {
        std::unique_ptr<QPrinter> printer = options.TakePrinter();
        PrintLoop::Print(*document, *printer, options.Options(), [&](int done, int sheets) {
            return status.Step(
                QStringLiteral("چاپ صفحه‌ي %1 از %2").arg(Digits(done), Digits(sheets)),
                done, sheets);
        });
        break;
    }
    }
}

} // namespace reports
