// What the checks of a table file cost before its rows are served: the length against the header,
// the schema's objects, and the structure check (PRAGMA quick_check), each on a connection of its
// own as the table's open and its background check make them.

#include "BenchTables.h"
#include "db/files/TableFileCheck.h"

#include <QFileInfo>
#include <benchmark/benchmark.h>
#include <memory>
#include <sqlite3.h>

namespace {

const char* const Files[] = {"stdata.db", "bdata.db", "vahed.db", "show.db"};
const char* const Tables[] = {"stdata", "bdata", "vahed", "show"};

std::unique_ptr<sqlite3, int (*)(sqlite3*)> Open(const QString& file) {
    sqlite3* raw = nullptr;
    sqlite3_open_v2(file.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    return {raw, sqlite3_close_v2};
}

void FileCheckAtOpen(benchmark::State& state) {
    bench::BenchTables::Shared(static_cast<int>(state.range(1)));
    const QString file = QFileInfo(QString::fromLatin1(Files[state.range(0)])).absoluteFilePath();
    const auto db = Open(file);
    for (auto _ : state) {
        db::TableFileCheck::Objects(db.get(), file, QString::fromLatin1(Tables[state.range(0)]));
        db::TableFileCheck::Length(db.get(), file);
    }
    state.SetLabel(file.section(u'/', -1).toStdString());
}

void FileStructureCheck(benchmark::State& state) {
    bench::BenchTables::Shared(static_cast<int>(state.range(1)));
    const QString file = QFileInfo(QString::fromLatin1(Files[state.range(0)])).absoluteFilePath();
    for (auto _ : state) {
        // A connection of its own each time, with the background check's small cache.
        const auto db = Open(file);
        sqlite3_exec(db.get(), "PRAGMA cache_size=8", nullptr, nullptr, nullptr);
        benchmark::DoNotOptimize(db::TableFileCheck::Structure(db.get(), file));
    }
    const double bytes = static_cast<double>(QFileInfo(file).size());
    state.counters["file_MB"] = bytes / 1e6;
    state.counters["MiB_per_s"] =
        benchmark::Counter(bytes / (1024.0 * 1024.0) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
    state.SetLabel(file.section(u'/', -1).toStdString());
}

} // namespace

BENCHMARK(FileCheckAtOpen)
    ->ArgsProduct({{0, 1, 2, 3}, {100'000, 1'000'000}})
    ->ArgNames({"table", "rows"})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(FileStructureCheck)
    ->ArgsProduct({{0, 1, 2, 3}, {100'000, 1'000'000}})
    ->ArgNames({"table", "rows"})
    ->Unit(benchmark::kMillisecond);
