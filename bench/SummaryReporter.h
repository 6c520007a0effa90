#pragma once

#include <benchmark/benchmark.h>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace bench {

// The console output, and beside it the median of every benchmark (or its single run when it ran
// without repetitions), so that the figures can be set against each other once all have run.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    struct Figure {
        double milliseconds = 0.0;
        std::map<std::string, double> counters;
    };

    void ReportRuns(const std::vector<Run>& runs) override;

    // The figure of a benchmark by its full name ("ProgramScan/100000"), if it ran.
    std::optional<Figure> Find(const std::string& name) const;

private:
    std::map<std::string, Figure> figures_;
};

} // namespace bench
