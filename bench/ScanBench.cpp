// Scan throughput: the program's own scan against a plain sqlite3_step loop over the same file and
// a loop over the same rows held in a std::vector.

#include "BenchTables.h"
#include "data/Scan.h"
#include "data/Variants.h"
#include "db/TTable.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <sqlite3.h>
#include <vector>

namespace {

const QString Wanted = QStringLiteral("no such name");

void ProgramScan(benchmark::State& state) {
    bench::BenchTables tables(static_cast<int>(state.range(0)));
    db::TTable table(QStringLiteral("Table1"), QStringLiteral("stdata.db"));
    for (auto _ : state) {
        int matches = 0;
        data::Scan(table, [&] {
            if (data::VarEquals(table.FieldValue(u"lname"), Wanted))
                ++matches;
            benchmark::DoNotOptimize(table.FieldValue(u"fname"));
        });
        benchmark::DoNotOptimize(matches);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void SqliteStepLoop(benchmark::State& state) {
    bench::BenchTables tables(static_cast<int>(state.range(0)));
    sqlite3* raw = nullptr;
    sqlite3_open_v2("stdata.db", &raw, SQLITE_OPEN_READONLY, nullptr);
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(raw, sqlite3_close_v2);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db.get(), "SELECT lname, fname FROM stdata ORDER BY rowid", -1, &stmt,
                       nullptr);
    for (auto _ : state) {
        int matches = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            const auto* lname = sqlite3_column_text16(stmt, 0);
            const int bytes = sqlite3_column_bytes16(stmt, 0);
            if (QStringView(static_cast<const char16_t*>(lname), bytes / 2) == Wanted)
                ++matches;
            benchmark::DoNotOptimize(sqlite3_column_text16(stmt, 1));
        }
        sqlite3_reset(stmt);
        benchmark::DoNotOptimize(matches);
    }
    sqlite3_finalize(stmt);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void VectorLoop(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    struct Row {
        QString lname, fname;
    };
    std::vector<Row> table;
    table.reserve(static_cast<std::size_t>(rows));
    for (int i = 0; i < rows; ++i)
        table.push_back({bench::BenchTables::LastName(i), bench::BenchTables::FirstName(i)});
    for (auto _ : state) {
        int matches = 0;
        for (const Row& r : table) {
            if (r.lname == Wanted)
                ++matches;
            benchmark::DoNotOptimize(r.fname);
        }
        benchmark::DoNotOptimize(matches);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(ProgramScan)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(SqliteStepLoop)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(VectorLoop)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
