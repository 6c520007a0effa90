#pragma once

#include "reports/PrintOptions.h"
#include "reports/ReportDocument.h"

#include <QString>

class QPrinter;

namespace reports {

class TRvStatusWindow;

// Printing as every report window does it, from the output-options dialog and from the preview
// alike: the choices checked against the report's pages, the sheets made and the job handed over
// while the status window tells how far it has got and takes a cancel, and the operator told what
// came of it.
class PrintRun {
public:
    // The choices of the print dialog as the print job applies them: the page list or range, odd
    // or even pages, the order, copies, collation, duplex and paper.
    static PrintOptions OptionsOf(const QPrinter& printer);

    // Raises core::Exception when the choice selects no page of the report.
    static void CheckPages(int pageCount, const PrintOptions& options);

    // Prints the document with the status window standing (the caller shows it). Raises
    // core::Exception when no page is chosen or the print system cannot take the job; a job
    // that waits in the queue of a paused printer is told in the engine's box.
    static void Print(const ReportDocument& document, const QString& printer,
                      const PrintOptions& options, TRvStatusWindow& status);
};

} // namespace reports
