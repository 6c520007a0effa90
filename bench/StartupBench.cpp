// 7. Start-up of the real program: from starting the process to its main window shown, with four
// table files of the same number of rows, and the process's peak memory by then. A probe put into
// the program (StartupProbe.cpp) tells the moment and the peak, then closes the main window.

#include "BenchTables.h"
#include "StartupRun.h"

#include <QFile>
#include <QProcess>
#include <benchmark/benchmark.h>
#include <time.h>

namespace {

// Reads the same clock as the probe inside the program, so its readings and this process's can be
// subtracted from each other. The seconds are widened before multiplying: 2 s and 5 ns give
// 2000000005.
qint64 Now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

} // namespace

namespace bench {

void MeasureStartup(benchmark::State& state, const QString& workingFolder,
                    const QStringList& arguments, const QString& reportFile, bool lists) {
    // Starts from this process's own environment, so the program keeps its usual settings and
    // gains only the entries below.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(UNITSEL_STARTUP_PROBE));
    environment.insert(QStringLiteral("UNITSEL_BENCH_PROBE"), reportFile);
    if (lists)
        environment.insert(QStringLiteral("UNITSEL_BENCH_LISTS"), QStringLiteral("1"));
    double peakMB = 0.0;
    double listsMs = 0.0;
    for (auto _ : state) {
        // A report left by an earlier run would otherwise be read as this run's if the probe wrote
        // nothing.
        QFile::remove(reportFile);
        QProcess program;
        program.setWorkingDirectory(workingFolder);
        program.setProcessEnvironment(environment);
        const qint64 started = Now();
        program.start(QStringLiteral(UNITSEL_PROJECT1), arguments);
        // Waits for the whole run, up to five minutes, since the probe closes the program after
        // writing its report.
        if (!program.waitForFinished(300'000) || program.exitCode() != 0) {
            state.SkipWithError("the program did not start and end as it should");
            break;
        }
        QFile report(reportFile);
        if (!report.open(QIODevice::ReadOnly)) {
            state.SkipWithError("the probe wrote nothing: the main window was never shown");
            break;
        }
        qint64 shown = 0;
        // Keys are matched at the start of a line, so the probe's "shown_peak_kB=" line is passed
        // over and the peak comes from "peak_kB=", written last.
        for (const QByteArray& line : report.readAll().split('\n')) {
            if (line.startsWith("shown_ns="))
                shown = line.mid(9).toLongLong();
            else if (line.startsWith("peak_kB="))
                peakMB = line.mid(8).toDouble() / 1e3;
            else if (line.startsWith("lists_ns="))
                listsMs = static_cast<double>(line.mid(9).toLongLong() - started) / 1e6;
        }
        // Manual time is in seconds: 420000000 ns between the two readings gives 0.42. The
        // program's closing is not counted.
        state.SetIterationTime(static_cast<double>(shown - started) / 1e9);
    }
    // Counters carry the last iteration's values, and stay 0 when no report was read.
    state.counters["peak_MB"] = peakMB;
    if (lists)
        state.counters["lists_ms"] = listsMs;
}

} // namespace bench

namespace {

void Startup(benchmark::State& state) {
    const bench::BenchTables& tables = bench::BenchTables::Shared(static_cast<int>(state.range(0)));
    bench::MeasureStartup(state, tables.Path(), {},
                          tables.Path() + QStringLiteral("/startup-probe.txt"));
}

} // namespace

BENCHMARK(Startup)->Arg(10'000)->Arg(100'000)->UseManualTime()->Iterations(1)->Unit(
    benchmark::kMillisecond);
