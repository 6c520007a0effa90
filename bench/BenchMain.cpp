// All benchmarks of the program in one run, with the figures set side by side at the end.
// Without arguments each benchmark runs five times and its median counts; any Google Benchmark
// option may be given (for instance --benchmark_filter=Scan).

#include "BenchSummary.h"
#include "SummaryReporter.h"
#include "db/choice/Database.h"

#include <QApplication>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace {

// Offscreen windows cannot be raised, and say so each time a window is shown: that says nothing
// about the figures.
QtMessageHandler qtHandler = nullptr;

void Messages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message != QLatin1String("This plugin does not support raise()") && qtHandler != nullptr)
        qtHandler(type, context, message);
}

} // namespace

int main(int argc, char** argv) {
    qtHandler = qInstallMessageHandler(Messages);
    // The table files of each benchmark's folder unless a benchmark names a server.
    db::Database::UseFiles();
    // The windows are real, but nobody needs to see them.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    std::vector<std::string> given(argv, argv + argc);
    bool repetitionsGiven = false;
    for (const std::string& arg : given)
        repetitionsGiven = repetitionsGiven || arg.starts_with("--benchmark_repetitions");
    if (!repetitionsGiven) {
        given.insert(given.begin() + 1, "--benchmark_repetitions=5");
        given.insert(given.begin() + 2, "--benchmark_report_aggregates_only=true");
    }
    std::vector<char*> args;
    for (std::string& arg : given)
        args.push_back(arg.data());
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);

    QApplication application(count, args.data());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
    bench::SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // A listing of the benchmarks runs none of them.
    const bool listing = std::any_of(given.begin(), given.end(), [](const std::string& arg) {
        return arg.starts_with("--benchmark_list_tests") && !arg.ends_with("=false");
    });
    if (!listing)
        bench::BenchSummary::Print(reporter);
    benchmark::Shutdown();
    return 0;
}
