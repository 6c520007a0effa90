/*
 * Works out which pages a job prints and in what order: one copy's pages are filtered first, then
 * repeated for the copies.
 */
#include "reports/PrintLoop.h"

#include <algorithm>

namespace reports {

std::vector<int> PrintLoop::Pages(int pageCount, const PrintOptions& options) {
    std::vector<int> pages;
    // Walking the report's own pages drops listed numbers beyond its end. With 5 pages, the odd
    // set and reverse, the result is 4, 2, 0.
    for (int page = 1; page <= pageCount; ++page) {
        const bool listed = options.pages.isEmpty() || options.pages.contains(page);
        const bool inSet = options.pageSet == PrintOptions::PageSet::All ||
                           (page % 2 == 1) == (options.pageSet == PrintOptions::PageSet::Odd);
        if (listed && inSet) {
            pages.push_back(page - 1);
        }
    }
    if (options.reverse) {
        std::reverse(pages.begin(), pages.end());
    }
    return pages;
}

std::vector<int> PrintLoop::Sequence(int pageCount, const PrintOptions& options) {
    const std::vector<int> pages = Pages(pageCount, options);
    std::vector<int> sequence;
    if (pages.empty()) {
        return sequence;
    }
    const int copies = std::max(1, options.copies);
    if (options.collate) {
        for (int copy = 0; copy < copies; ++copy) {
            sequence.insert(sequence.end(), pages.begin(), pages.end());
            // Three pages, two copies, both sides: 0, 1, 2, -1, 0, 1, 2. The last copy needs no
            // blank.
            if (options.duplex != QPrinter::DuplexNone && pages.size() % 2 == 1 &&
                copy + 1 < copies) {
                sequence.push_back(kBlankPage);
            }
        }
    } else {
        // Uncollated, pages 0 and 1 twice give 0, 0, 1, 1.
        for (const int page : pages) {
            sequence.insert(sequence.end(), static_cast<std::size_t>(copies), page);
        }
    }
    return sequence;
}

} // namespace reports
