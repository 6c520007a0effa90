// Scan throughput: the program's own scan against a plain sqlite3_step loop over the same file and
// a loop over the same rows held in a std::vector. Each does the same work per row: the last name
// of the row compared with one text, character for character. The SQLite loop reads the texts as
// the file holds them (UTF-8) and compares bytes, the fastest honest use of the library; beside it,
// SQLite doing the first-name reload's filter itself, with a prepared WHERE.

#include "BenchTables.h"
#include "data/Scan.h"
#include "data/Variants.h"
#include "db/TTable.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <memory>
#include <sqlite3.h>
#include <stdexcept>
#include <vector>

namespace {

// A last name that the tables of every size hold, so that the comparisons meet equal lengths and
// some matches.
const QString& Wanted() {
    static const QString wanted = bench::BenchTables::LastName(2345);
    return wanted;
}

// Rows whose last name is the wanted one, as a check that the three loops do the same work.
void CountMatches(benchmark::State& state, int matches) {
    state.counters["matches"] = matches;
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void ProgramScan(benchmark::State& state) {
    bench::BenchTables::Shared(static_cast<int>(state.range(0)));
    db::TTable table(QStringLiteral("Table1"), QStringLiteral("stdata.db"));
    data::Scan(table, [] {}); // the snapshot is read once, at the first scan of the run
    int matches = 0;
    for (auto _ : state) {
        matches = 0;
        data::Scan(table, [&] {
            if (data::VarEquals(table.FieldValue(u"lname"), Wanted()))
                ++matches;
        });
        benchmark::DoNotOptimize(matches);
    }
    CountMatches(state, matches);
}

void SqliteStepLoop(benchmark::State& state) {
    bench::BenchTables::Shared(static_cast<int>(state.range(0)));
    sqlite3* raw = nullptr;
    sqlite3_open_v2("stdata.db", &raw, SQLITE_OPEN_READONLY, nullptr);
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(raw, sqlite3_close_v2);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db.get(), "SELECT lname FROM stdata ORDER BY rowid", -1, &stmt,
                           nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db.get()));
    const QByteArray wanted = Wanted().toUtf8();
    int matches = 0;
    for (auto _ : state) {
        matches = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            const auto* lname = sqlite3_column_text(stmt, 0);
            const int bytes = sqlite3_column_bytes(stmt, 0);
            if (bytes == wanted.size() && std::memcmp(lname, wanted.constData(), bytes) == 0)
                ++matches;
        }
        sqlite3_reset(stmt);
        benchmark::DoNotOptimize(matches);
    }
    sqlite3_finalize(stmt);
    CountMatches(state, matches);
}

// The first names of one last name, as SQLite finds them: a prepared statement with the last name
// bound, every first name read as UTF-8 and kept as a string, in table order.
void SqliteWhere(benchmark::State& state) {
    bench::BenchTables::Shared(static_cast<int>(state.range(0)));
    sqlite3* raw = nullptr;
    sqlite3_open_v2("stdata.db", &raw, SQLITE_OPEN_READONLY, nullptr);
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(raw, sqlite3_close_v2);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db.get(), "SELECT fname FROM stdata WHERE lname = ?1 ORDER BY rowid", -1,
                           &stmt, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db.get()));
    const QByteArray wanted = Wanted().toUtf8();
    sqlite3_bind_text(stmt, 1, wanted.constData(), static_cast<int>(wanted.size()), SQLITE_STATIC);
    std::vector<QString> firstNames;
    for (auto _ : state) {
        firstNames.clear();
        while (sqlite3_step(stmt) == SQLITE_ROW)
            firstNames.push_back(
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)),
                                  sqlite3_column_bytes(stmt, 0)));
        sqlite3_reset(stmt);
        benchmark::DoNotOptimize(firstNames.data());
    }
    sqlite3_finalize(stmt);
    CountMatches(state, static_cast<int>(firstNames.size()));
}

void VectorLoop(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    std::vector<QString> lastNames;
    lastNames.reserve(static_cast<std::size_t>(rows));
    for (int i = 0; i < rows; ++i)
        lastNames.push_back(bench::BenchTables::LastName(i));
    int matches = 0;
    for (auto _ : state) {
        matches = 0;
        for (const QString& lname : lastNames)
            if (lname == Wanted())
                ++matches;
        benchmark::DoNotOptimize(matches);
    }
    CountMatches(state, matches);
}

} // namespace

BENCHMARK(ProgramScan)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(SqliteStepLoop)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(SqliteWhere)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(VectorLoop)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
