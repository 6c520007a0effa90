#pragma once

#include "SummaryReporter.h"

namespace bench {

// The figures of a run set side by side after all benchmarks have run: the ratios between the
// scans, each target with the figure it is held against, and the snapshots' memory beside their
// files. Figures that did not run (filtered out) are shown as such.
class BenchSummary {
public:
    static void Print(const SummaryReporter& figures);
};

} // namespace bench
