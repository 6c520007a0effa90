/*
 * Turns a document into paper in two steps: the chosen sheets are written to one PDF in a
 * temporary folder, then that file is handed to the named printer. Both steps report through the
 * same progress callback, and an empty callback means carry on. The sheet order must be fixed
 * before writing, since pages and copies are not sent as job options.
 */
#include "reports/PrintJob.h"

#include "core/Exception.h"
#include "reports/PdfOutput.h"
#include "reports/PrintLoop.h"
#include "reports/ValueText.h"

#include <QTemporaryDir>

namespace reports {

namespace {

QByteArray Sides(QPrinter::DuplexMode duplex) {
    switch (duplex) {
    case QPrinter::DuplexLongSide:
        return "two-sided-long-edge";
    case QPrinter::DuplexShortSide:
        return "two-sided-short-edge";
    // Any other mode, DuplexAuto included, is sent as one-sided.
    default:
        return "one-sided";
    }
}

} // namespace

// The empty name for a custom size makes Send leave out the media option.
QString PrintJob::PaperName(const QPageSize& paper) {
    return paper.id() == QPageSize::Custom ? QString() : paper.key();
}

PrintJob::Outcome PrintJob::Send(const ReportDocument& document, const QString& printer,
                                 const PrintOptions& options, const Progress& progress) {
    const std::vector<int> sheets = PrintLoop::Sequence(document.PageCount(), options);
    // The private folder goes with everything in it, whichever way the run ends.
    const QTemporaryDir folder;
    if (!folder.isValid()) {
        throw core::Exception(QStringLiteral("براي کار چاپي جايي نيست: %1.")
                                  .arg(ValueText::Isolated(folder.errorString())),
                              QStringLiteral("EReportError"));
    }
    const QString pdf = folder.filePath(QStringLiteral("job.pdf"));
    const bool written = PdfOutput::WriteSheets(document, sheets, pdf, [&](int done, int count) {
        return !progress || progress(Step::Sheets, done, count);
    });
    if (!written) {
        return Outcome::Cancelled;
    }
    std::vector<PrintHandOver::Option> jobOptions{{"sides", Sides(options.duplex)}};
    if (!options.paper.isEmpty()) {
        jobOptions.emplace_back("media", options.paper.toUtf8());
    }
    // The folder is declared before the hand-over, so it is destroyed after it and the PDF exists
    // for the whole of Wait.
    PrintHandOver handOver(printer, pdf, document.title, std::move(jobOptions));
    return handOver.Wait([&](qint64 sent, qint64 total) {
        return !progress || progress(Step::HandOver, sent, total);
    });
}

} // namespace reports
