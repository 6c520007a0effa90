/*
 * Builds the whole print order as a flat list, turning the 1-based range of the options into
 * 0-based page indexes.
 */
#include "reports/PrintLoop.h"

#include <algorithm>

namespace reports {

std::vector<int> PrintLoop::Sequence(int pageCount, const PrintOptions& options) {
    std::vector<int> sequence;
    if (pageCount <= 0) {
        return sequence;
    }
    int first = 1;
    int last = pageCount;
    if (options.fromPage > 0 || options.toPage > 0) {
        // A range given backwards shrinks to its first page: 5 to 3 of 10 pages becomes 5 to 5,
        // because last is clamped from first upwards.
        first = std::clamp(options.fromPage > 0 ? options.fromPage : 1, 1, pageCount);
        last = std::clamp(options.toPage > 0 ? options.toPage : pageCount, first, pageCount);
    }
    const int copies = std::max(1, options.copies);
    const int pages = last - first + 1;
    if (options.collate) {
        for (int copy = 0; copy < copies; ++copy) {
            for (int page = first; page <= last; ++page) {
                sequence.push_back(page - 1);
            }
            // Three pages in two duplex copies give 0, 1, 2, -1, 0, 1, 2; nothing follows the last
            // copy, so it needs no filler.
            if (options.duplex != QPrinter::DuplexNone && pages % 2 == 1 && copy + 1 < copies) {
                sequence.push_back(kBlankPage);
            }
        }
    } else {
        for (int page = first; page <= last; ++page) {
            for (int copy = 0; copy < copies; ++copy) {
                sequence.push_back(page - 1);
            }
        }
    }
    return sequence;
}

} // namespace reports
