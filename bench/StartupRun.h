#pragma once

#include <QString>
#include <QStringList>
#include <benchmark/benchmark.h>

namespace bench {

// Starts the real program once an iteration with the start-up probe put into it
// (StartupProbe.cpp), in the given working folder and with the given arguments, and takes as the
// iteration's time the span from starting the process to its main window shown; the process's
// peak memory by then becomes the counter "peak_MB". The probe writes its report to reportFile.
// With lists, the unit selection window is then opened from the main window: "lists_ms" is the
// span from starting the process to its lists loaded, and "peak_MB" the peak after them.
void MeasureStartup(benchmark::State& state, const QString& workingFolder,
                    const QStringList& arguments, const QString& reportFile, bool lists = false);

} // namespace bench
