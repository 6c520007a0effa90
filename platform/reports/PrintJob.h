#pragma once

#include "reports/PrintOptions.h"
#include "reports/ReportDocument.h"

#include <QPageSize>
#include <QString>
#include <functional>

namespace reports {

// The one road to paper: the sheets are written as the same PDF that the file output writes
// (cairo and Pango, with its true text layer), and only once that file is whole is it handed to
// the print system as one PDF job. A run cancelled before the hand-over leaves no job at the
// printer and no file.
class PrintJob {
public:
    // Told after each sheet made (sheetsDone < sheetCount), and once more just before the job is
    // handed over (sheetsDone == sheetCount); answering false stops the run before anything
    // reaches the printer.
    using Progress = std::function<bool(int sheetsDone, int sheetCount)>;

    // The page range, copies and collation are laid into the sheets themselves (PrintLoop), so
    // every printer prints the same sheets; the duplex and the paper go with the job. An empty
    // paper name leaves the printer's own. False when the progress callback stopped it; raises
    // core::Exception when the print system refuses the job.
    // A paper by its print-system name ("A4"); empty for a paper of the report's own measures.
    static QString PaperName(const QPageSize& paper);

    static bool Send(const ReportDocument& document, const QString& printer,
                     const PrintOptions& options, const QString& paper = {},
                     const Progress& progress = {});
};

} // namespace reports
