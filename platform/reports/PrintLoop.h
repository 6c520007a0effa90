#pragma once

#include "reports/PrintOptions.h"

#include <vector>

namespace reports {

// The sheets of a print job: the page list, the odd or even pages, the order, the copies and
// their collation are applied here, so every printer driver prints the same sheets.
class PrintLoop {
public:
    static constexpr int kBlankPage = -1;

    // The pages (0-based) of one copy, in the order they go to the printer; empty when the
    // choice selects no page of the report.
    static std::vector<int> Pages(int pageCount, const PrintOptions& options);
    // Every sheet of the job. Collated copies printed on both sides each start on a fresh sheet:
    // a blank page ends a copy with an odd page count.
    static std::vector<int> Sequence(int pageCount, const PrintOptions& options);
};

} // namespace reports
