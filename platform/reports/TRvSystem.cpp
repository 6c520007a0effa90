#include "reports/TRvSystem.h"

#include "core/Exception.h"
#include "reports/LayoutEngine.h"
#include "reports/PdfOutput.h"
#include "reports/PrintLoop.h"
#include "reports/TRvOutputDialog.h"
#include "reports/TRvPreview.h"
#include "reports/TRvStatusWindow.h"
#include "vcl/TApplication.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPrinter>
#include <QPrinterInfo>

namespace reports {

namespace {

// How often the status window gets to paint and to see its cancel button during the layout.
constexpr qint64 kStatusIntervalMs = 40;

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
    if (destination == TReportDest::rdFile && options.FileName().isEmpty()) {
        throw core::Exception(QStringLiteral("No file name was given for the report"),
                              QStringLiteral("EReportError"));
    }

    std::optional<ReportDocument> document;
    {
        TRvStatusWindow status(report.caption, QApplication::activeWindow());
        status.show();
        status.raise();
        QCoreApplication::processEvents();
        QElapsedTimer sinceUpdate;
        sinceUpdate.start();
        LayoutEngine layout(report, data, date_);
        document = layout.Run([&](int rowsDone, int rowCount, int pages) {
            if (sinceUpdate.elapsed() >= kStatusIntervalMs || rowsDone == rowCount) {
                status.Update(rowsDone, rowCount, pages);
                QCoreApplication::processEvents();
                sinceUpdate.restart();
            }
            return !status.Cancelled();
        });
    }
    if (!document) {
        return;
    }

    switch (destination) {
    case TReportDest::rdFile:
        PdfOutput::Write(*document, options.FileName());
        break;
    case TReportDest::rdPreview: {
        TRvPreview preview(*document, printers, QApplication::activeWindow());
        vcl::Application->Dialogs().ExecModal(preview);
        break;
    }
    case TReportDest::rdPrinter: {
        std::unique_ptr<QPrinter> printer = options.TakePrinter();
        PrintLoop::Print(*document, *printer, options.Options());
        break;
    }
    }
}

} // namespace reports
