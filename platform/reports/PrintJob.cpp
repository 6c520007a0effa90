/*
 * Turns the chosen range and copies into a list of sheets, writes them as a PDF in a temporary
 * folder and queues that file through CUPS. Send runs these steps in that order, so a stop from
 * the progress callback leaves the print queue untouched. A folder that cannot be made and a job
 * that CUPS turns down both end in Refused.
 */
#include "reports/PrintJob.h"

#include "core/Exception.h"
#include "reports/PdfOutput.h"
#include "reports/PrintLoop.h"
#include "reports/ValueText.h"

#include <QTemporaryDir>
#include <cups/cups.h>
#include <memory>

namespace reports {

namespace {

[[noreturn]] void Refused(const QString& printer, const QString& reason) {
    throw core::Exception(QStringLiteral("چاپگر «%1» گزارش را نپذيرفت: %2")
                              .arg(ValueText::Isolated(printer), ValueText::Isolated(reason)),
                          QStringLiteral("EReportError"));
}

const char* Sides(QPrinter::DuplexMode duplex) {
    switch (duplex) {
    case QPrinter::DuplexLongSide:
        return "two-sided-long-edge";
    case QPrinter::DuplexShortSide:
        return "two-sided-short-edge";
    default:
        return "one-sided";
    }
}

// The count is kept beside the pointer because cupsFreeOptions needs both to free the array and
// its strings.
struct OptionsDeleter {
    int count = 0;
    void operator()(cups_option_t* options) const { cupsFreeOptions(count, options); }
};

} // namespace

QString PrintJob::PaperName(const QPageSize& paper) {
    return paper.id() == QPageSize::Custom ? QString() : paper.key();
}

bool PrintJob::Send(const ReportDocument& document, const QString& printer,
                    const PrintOptions& options, const QString& paper, const Progress& progress) {
    const std::vector<int> sheets = PrintLoop::Sequence(document.PageCount(), options);
    const int sheetCount = static_cast<int>(sheets.size());
    // The private folder goes with everything in it, whichever way the run ends.
    const QTemporaryDir folder;
    if (!folder.isValid()) {
        Refused(printer, folder.errorString());
    }
    const QString pdf = folder.filePath(QStringLiteral("job.pdf"));
    // For 3 sheets the caller hears of 1 and 2 from here; the call for 3 is answered with true and
    // passed on after WriteSheets returns.
    const bool written = PdfOutput::WriteSheets(document, sheets, pdf, [&](int done, int count) {
        // The last sheet is told below, once the file is whole.
        return done == count || !progress || progress(done, count);
    });
    if (!written || (progress && !progress(sheetCount, sheetCount))) {
        return false;
    }

    cups_option_t* list = nullptr;
    int count = 0;
    // cupsAddOption may move the array, so list goes in by address and the count is taken anew;
    // held takes ownership only after the last addition.
    count = cupsAddOption("sides", Sides(options.duplex), count, &list);
    if (!paper.isEmpty()) {
        count = cupsAddOption("media", paper.toUtf8().constData(), count, &list);
    }
    const std::unique_ptr<cups_option_t, OptionsDeleter> held(list, OptionsDeleter{count});
    const QByteArray name = printer.toUtf8();
    const int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, name.constData(), pdf.toUtf8().constData(),
                                   document.title.toUtf8().constData(), count, list);
    // CUPS answers 0 for a failure and a job id otherwise.
    if (job == 0) {
        Refused(printer, QString::fromUtf8(cupsLastErrorString()));
    }
    return true;
}

} // namespace reports
