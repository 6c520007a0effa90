/*
 * Keeps one figure for each benchmark beside the usual console output, so that results can be
 * compared afterwards. ReportRuns filters what the library hands over, brings the times to
 * milliseconds and stores them in a map by name. Find reads that map, so it knows a benchmark once
 * its runs have been reported.
 */
#include "SummaryReporter.h"

namespace bench {
namespace {

// For example, 2,500,000 ns gives 2.5 and 2 s gives 2000.
double ToMilliseconds(double time, benchmark::TimeUnit unit) {
    switch (unit) {
    case benchmark::kNanosecond:
        return time / 1e6;
    case benchmark::kMicrosecond:
        return time / 1e3;
    case benchmark::kMillisecond:
        return time;
    case benchmark::kSecond:
        return time * 1e3;
    }
    return time;
}

// Google Benchmark 1.8 replaced a run's error flag by the kind of skip (Debian 12 has 1.7).
template <typename R> bool Failed(const R& run) {
    // The condition depends on R, so the branch naming a member that the installed library lacks
    // is discarded uncompiled.
    if constexpr (requires { run.skipped; })
        return static_cast<bool>(run.skipped);
    else
        return run.error_occurred;
}

} // namespace

void SummaryReporter::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
        const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
        if (Failed(run) || !(median || single))
            continue;
        Figure figure{ToMilliseconds(run.GetAdjustedRealTime(), run.time_unit), {}};
        for (const auto& [name, counter] : run.counters)
            figure.counters[name] = counter.value;
        // The run name has no "_median" ending, so a median and a single run both land under the
        // plain name; a later figure of the same name replaces the earlier one.
        figures_[run.run_name.str()] = figure;
    }
}

std::optional<SummaryReporter::Figure> SummaryReporter::Find(const std::string& name) const {
    const auto found = figures_.find(name);
    if (found == figures_.end())
        return std::nullopt;
    return found->second;
}

} // namespace bench
