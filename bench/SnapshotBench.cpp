// The snapshot of each table: how long a table file takes to be read into memory (at start-up, or
// after another program changed it), and how much memory its rows take beside the file's size.

#include "BenchTables.h"
#include "db/Snapshot.h"
#include "db/files/TableFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>

namespace {

const char* const Files[] = {"stdata.db", "bdata.db", "vahed.db", "show.db"};

// Moves the file's modification time on, as another program's write would: the next open reads
// the file afresh.
void Touch(const QString& file, long step) {
    struct stat st{};
    ::stat(file.toLocal8Bit().constData(), &st);
    const timespec times[2] = {st.st_atim, {st.st_mtim.tv_sec + step, st.st_mtim.tv_nsec}};
    ::utimensat(AT_FDCWD, file.toLocal8Bit().constData(), times, 0);
}

// The heap in use: small blocks, and large blocks that the allocator maps by themselves.
double HeapInUse() {
    const struct mallinfo2 heap = mallinfo2();
    return static_cast<double>(heap.uordblks) + static_cast<double>(heap.hblkhd);
}

// The heap that opening a table file takes: its snapshot, its connection to the file with the
// connection's page cache, and its statements. Measured on a copy of the file of its own, so that
// nothing held for another file is freed meanwhile.
double HeapOfOpenFile(const QString& file) {
    static int copies = 0;
    const QString folder = QStringLiteral("heap-%1").arg(++copies);
    QDir().mkdir(folder);
    const QString copy = folder + u'/' + file;
    QFile::copy(file, copy);
    const double before = HeapInUse();
    const auto open = db::TableFile::Acquire(copy);
    open->Rows();
    return HeapInUse() - before;
}

void SnapshotLoad(benchmark::State& state) {
    bench::BenchTables::Shared(static_cast<int>(state.range(1)));
    const QString file = QString::fromLatin1(Files[state.range(0)]);
    long step = 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Touch(file, ++step);
        state.ResumeTiming();
        const auto open = db::TableFile::Acquire(file);
        bytes = open->Rows()->Bytes();
    }
    const double fileBytes = static_cast<double>(QFileInfo(file).size());
    state.counters["file_MB"] = fileBytes / 1e6;
    state.counters["snapshot_MB"] = static_cast<double>(bytes) / 1e6;
    state.counters["snapshot_per_file"] = static_cast<double>(bytes) / fileBytes;
    state.counters["heap_per_file"] = HeapOfOpenFile(file) / fileBytes;
    state.SetLabel(file.toStdString());
    state.SetItemsProcessed(state.iterations() * state.range(1));
}

} // namespace

BENCHMARK(SnapshotLoad)
    ->ArgsProduct({{0, 1, 2, 3}, {10'000, 100'000, 1'000'000}})
    ->ArgNames({"table", "rows"})
    ->Unit(benchmark::kMillisecond);

namespace {

// The last names' index, made by the student table's first read on its own thread before the
// rows are handed over: what it adds to that read, and its memory beside the table file.
void LastNameIndex(benchmark::State& state) {
    bench::BenchTables::Shared(static_cast<int>(state.range(0)));
    const auto open = db::TableFile::Acquire(QStringLiteral("stdata.db"));
    const std::shared_ptr<db::Snapshot> rows = open->Rows();
    int column = 0;
    while (open->Fields()[column].name != QStringLiteral("lname"))
        ++column;
    for (auto _ : state)
        rows->MakeTextIndex(column);
    const double fileBytes = static_cast<double>(QFileInfo(QStringLiteral("stdata.db")).size());
    state.counters["index_per_file"] =
        static_cast<double>(rows->TextIndexOf(column)->Bytes()) / fileBytes;
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(LastNameIndex)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->ArgNames({"rows"})
    ->Unit(benchmark::kMillisecond);
