#pragma once

#include "reports/PrintHandOver.h"
#include "reports/PrintOptions.h"
#include "reports/ReportDocument.h"

#include <QPageSize>
#include <QString>
#include <functional>

namespace reports {

// The one road to paper: the sheets are written as the same PDF that the file output writes
// (cairo and Pango, with its true text layer), and only once that file is whole is it handed to
// the print system as one PDF job, off the window thread. A run cancelled before the job is let
// go leaves no sheet at the printer and no file.
class PrintJob {
public:
    enum class Step { Sheets, HandOver };
    // Told after each sheet made (done of total sheets), then now and then while the job goes
    // over (done of total bytes); answering false stops the run.
    using Progress = std::function<bool(Step step, qint64 done, qint64 total)>;
    using Outcome = PrintHandOver::Outcome;

    // A paper by its print-system name ("A4"); empty for a paper of the report's own measures.
    static QString PaperName(const QPageSize& paper);

    // The pages, their order, the copies and collation are laid into the sheets themselves
    // (PrintLoop), so every printer prints the same sheets; the duplex and the paper go with the
    // job. Raises core::Exception when the print system cannot take the job.
    static Outcome Send(const ReportDocument& document, const QString& printer,
                        const PrintOptions& options, const Progress& progress = {});
};

} // namespace reports
