#pragma once

#include "reports/PrintOptions.h"
#include "reports/ReportDocument.h"

#include <functional>
#include <vector>

class QPrinter;

namespace reports {

// Our own print loop: the page range, the copies and their collation are applied here, so every
// printer driver prints the same sheets.
class PrintLoop {
public:
    static constexpr int kBlankPage = -1;

    // The pages (0-based) in the order they go to the printer. Collated copies printed on both
    // sides each start on a fresh sheet: a blank page ends a copy with an odd page count.
    static std::vector<int> Sequence(int pageCount, const PrintOptions& options);

    // Told after each sheet; answering false stops the printing and aborts the job.
    using Progress = std::function<bool(int sheetsDone, int sheetCount)>;

    // Prints on a printer already set up; the report page is centred on the paper and shrunk
    // when the paper is smaller. False when the progress callback stopped it.
    static bool Print(const ReportDocument& document, QPrinter& printer,
                      const PrintOptions& options, const Progress& progress = {});
};

} // namespace reports
