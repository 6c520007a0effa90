// 8. The import of an old office's student table: `tabletool import` run as the operator runs it,
// from the start of the process to its end, with the process's peak memory; beside it the fastest
// honest use of SQLite for the same rows (one prepared INSERT in one transaction, the values ready
// in memory, the same durable commit), which is the floor under the import's writing.

#include "BenchTables.h"
#include "legacy/ParadoxCodePage.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <map>
#include <memory>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// Comes to 55 bytes. The field sizes in WriteStudentTable's header and its fixed record offsets
// must agree with this sum.
constexpr int kRecordSize = 4 + 20 + 25 + 2 + 4; // code, fname, lname, entered, nidnumber
constexpr int kBlockSize = 4096;
constexpr int kHeaderSize = 2048;
// Each block starts with three 16-bit values, hence the 6: 4090 / 55 gives 74 records, and the
// last 20 bytes stay zero.
constexpr int kPerBlock = (kBlockSize - 6) / kRecordSize;

// Nanoseconds on the monotonic clock, which setting the system time does not move; only
// differences between two calls mean anything.
qint64 Now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

// The 1256 bytes of a Persian text; a letter that 1256 lacks takes the Arabic letter that old
// tables hold in its place (yeh, kaf).
QByteArray To1256(const QString& text) {
    // The reverse table is built once, by decoding each high byte with the page class and keeping
    // those that give exactly one character.
    static const QHash<char16_t, char> bytes = [] {
        QHash<char16_t, char> map;
        const db::ParadoxCodePage page(1256);
        for (int b = 0x80; b <= 0xFF; ++b) {
            const char c = static_cast<char>(b);
            if (const auto s = page.Decode(QByteArrayView(&c, 1)); s && s->size() == 1)
                map.insert(s->at(0).unicode(), c);
        }
        // Must follow the loop, which enters the Arabic yeh whose byte is borrowed here. Without
        // this line each Persian yeh in the names would become a question mark.
        map.insert(u'\u06CC', map.value(u'\u064A'));
        return map;
    }();
    QByteArray out;
    // ASCII, such as the digits in last names, passes unchanged and an unknown character becomes
    // '?', so each UTF-16 unit gives exactly one byte.
    for (const QChar ch : text)
        out +=
            ch.unicode() < 0x80 ? static_cast<char>(ch.unicode()) : bytes.value(ch.unicode(), '?');
    return out;
}

// Low byte first, the order of the header and block numbers, unlike the field values below. 1256
// (0x04E8) is stored as E8 04; bits above 16 are dropped.
void Put16(char* p, unsigned v) {
    p[0] = static_cast<char>(v & 0xFF);
    p[1] = static_cast<char>((v >> 8) & 0xFF);
}
void Put32(char* p, std::uint32_t v) {
    Put16(p, v & 0xFFFF);
    Put16(p + 2, v >> 16);
}
// A field value as Paradox stores it: big-endian with the sign bit flipped.
void Long(char* p, std::int32_t v) {
    // With the sign bit flipped, comparing plain bytes sorts negatives first: -1 becomes 7F FF FF
    // FF and 1 becomes 80 00 00 01.
    const std::uint32_t u = static_cast<std::uint32_t>(v) ^ 0x80000000U;
    p[0] = static_cast<char>(u >> 24);
    p[1] = static_cast<char>(u >> 16);
    p[2] = static_cast<char>(u >> 8);
    p[3] = static_cast<char>(u);
}
void Short(char* p, std::int16_t v) {
    // The 16-bit form of the same rule: 1370 (0x055A) is stored as 85 5A.
    const std::uint16_t u = static_cast<std::uint16_t>(v) ^ 0x8000U;
    p[0] = static_cast<char>(u >> 8);
    p[1] = static_cast<char>(u);
}

// A Paradox 7 student table as the old program's offices have it: the bench's own students with
// Persian names in code page 1256, 4 KiB blocks, no password.
void WriteStudentTable(const QString& path, int rows) {
    // Rounds up: 100,000 rows need 1352 blocks, the last holding 26 records. The count goes into
    // 16-bit header fields, so it must stay within 65,535 blocks, or 4,849,590 rows. No rows give
    // no blocks and a file of the header alone.
    const int blocks = (rows + kPerBlock - 1) / kPerBlock;
    QByteArray header(kHeaderSize, '\0');
    char* h = header.data();
    Put16(h + 0x00, kRecordSize);
    Put16(h + 0x02, kHeaderSize);
    h[0x04] = 2; // unkeyed
    h[0x05] = kBlockSize / 1024;
    Put32(h + 0x06, static_cast<std::uint32_t>(rows));
    Put16(h + 0x0A, static_cast<unsigned>(blocks));
    Put16(h + 0x0C, static_cast<unsigned>(blocks));
    Put16(h + 0x0E, blocks > 0 ? 1 : 0);
    // Blocks are numbered from 1, so the count is also the number of the last block.
    Put16(h + 0x10, static_cast<unsigned>(blocks));
    Put16(h + 0x21, 5);
    Put32(h + 0x25, 0xFF00FF00); // no password
    h[0x39] = 12;                // Paradox 7
    Put16(h + 0x6A, 1256);
    // Type and size of each field in record order. A change here must also reach kRecordSize, the
    // field count 5 above and the record offsets below.
    const unsigned char kinds[][2] = {{4, 4}, {1, 20}, {1, 25}, {3, 2}, {4, 4}};
    int at = 0x78;
    for (const auto& k : kinds) {
        h[at++] = static_cast<char>(k[0]);
        h[at++] = static_cast<char>(k[1]);
    }
    at += 4 + 4 * 5 + 261; // name pointers and the table name's room
    for (const char* name : {"code", "fname", "lname", "entered", "nidnumber"}) {
        // The terminating zero is copied too, as it separates one name from the next.
        const int length = static_cast<int>(std::strlen(name)) + 1;
        std::memcpy(h + at, name, static_cast<std::size_t>(length));
        at += length;
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write the legacy table");
    file.write(header);
    QByteArray block(kBlockSize, '\0');
    for (int b = 0; b < blocks; ++b) {
        // The buffer is reused, so clearing it keeps the previous block's records out of a partly
        // filled last block and pads short names with zeros.
        block.fill('\0');
        char* p = block.data();
        const int first = b * kPerBlock;
        const int count = std::min(kPerBlock, rows - first);
        // The links use numbers from 1, while b counts from 0: the next block is b + 2 and the
        // previous one is b, with 0 meaning none at either end.
        Put16(p, b + 1 < blocks ? static_cast<unsigned>(b + 2) : 0);
        Put16(p + 2, static_cast<unsigned>(b));
        // Holds the offset of the last record, not a count: 73 * 55 = 4015 for a full block and 25
        // * 55 = 1375 for one with 26 records.
        Put16(p + 4, static_cast<unsigned>((count - 1) * kRecordSize));
        for (int r = 0; r < count; ++r) {
            const int i = first + r;
            char* record = p + 6 + r * kRecordSize;
            Long(record, i + 1);
            // The cut is made on encoded bytes, so the name cannot run into the next field; with
            // one byte per character it splits none.
            const QByteArray fname = To1256(bench::BenchTables::FirstName(i)).left(20);
            const QByteArray lname = To1256(bench::BenchTables::LastName(i)).left(25);
            std::memcpy(record + 4, fname.constData(), static_cast<std::size_t>(fname.size()));
            std::memcpy(record + 24, lname.constData(), static_cast<std::size_t>(lname.size()));
            Short(record + 49, static_cast<std::int16_t>(1370 + i % 30));
            Long(record + 51, 100000 + i);
        }
        file.write(block);
    }
}

// One folder per size with the legacy table, made once per run.
const QString& LegacyTable(int rows) {
    static QTemporaryDir dir;
    static std::map<int, QString> made;
    auto found = made.find(rows);
    if (found == made.end()) {
        const QString path = dir.filePath(QStringLiteral("old-%1/stdata.db").arg(rows));
        // Opening a file for writing does not create its folder, so the folder for this size has
        // to exist first.
        QDir().mkpath(QFileInfo(path).absolutePath());
        WriteStudentTable(path, rows);
        // Entered only after the table is written, so a failed write is not remembered as made.
        // Map entries do not move, so references returned earlier stay valid when another size is
        // added.
        found = made.emplace(rows, path).first;
    }
    return found->second;
}

void LegacyImport(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    // The legacy table is made here, before the loop, so its cost stays out of the measured time.
    const QByteArray source = LegacyTable(rows).toLocal8Bit();
    QTemporaryDir work;
    const QByteArray target = (work.path() + QStringLiteral("/stdata.db")).toLocal8Bit();
    double peakMB = 0.0;
    for (auto _ : state) {
        // Each iteration imports into a target that does not exist yet; the removal comes before
        // the clock starts.
        QFile::remove(QString::fromLocal8Bit(target));
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Output to a file, as an office's log would take it: no progress line.
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        char tool[] = UNITSEL_TABLETOOL;
        char import[] = "import";
        char* argv[] = {tool, import, const_cast<char*>(source.constData()),
                        const_cast<char*>(target.constData()), nullptr};
        const qint64 started = Now();
        pid_t child = 0;
        const int spawned = posix_spawn(&child, tool, &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        rusage usage{};
        // The order of the tests matters: the child is waited for only if it was started, and its
        // status is read only once wait4 has returned it. A child ended by a signal counts as
        // failed too. wait4 also gives the resource use of this one child.
        if (spawned != 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0) {
            state.SkipWithError("tabletool import failed");
            break;
        }
        state.SetIterationTime(static_cast<double>(Now() - started) / 1e9);
        // Linux gives ru_maxrss in KiB, so dividing by 1024 yields MB; the largest value over the
        // iterations is kept.
        peakMB = std::max(peakMB, static_cast<double>(usage.ru_maxrss) / 1024.0);
    }
    state.counters["peak_MB"] = peakMB;
    // The library multiplies the row count by the iterations and divides by the measured time:
    // 100,000 rows in half a second show as 200,000 per second.
    state.counters["rows_per_s"] = benchmark::Counter(
        static_cast<double>(rows), benchmark::Counter::kIsIterationInvariantRate);
}

// The same rows through SQLite alone, the values ready in memory.
void SqliteBulkInsert(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    std::vector<QString> first, last;
    first.reserve(static_cast<std::size_t>(rows));
    last.reserve(static_cast<std::size_t>(rows));
    for (int i = 0; i < rows; ++i) {
        first.push_back(bench::BenchTables::FirstName(i));
        last.push_back(bench::BenchTables::LastName(i));
    }
    QTemporaryDir work;
    const QByteArray path = (work.path() + QStringLiteral("/stdata.db")).toUtf8();
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(QString::fromUtf8(path));
        state.ResumeTiming();
        const qint64 started = Now();
        sqlite3* raw = nullptr;
        sqlite3_open(path.constData(), &raw);
        std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(raw, sqlite3_close_v2);
        sqlite3_exec(db.get(),
                     "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL; BEGIN; "
                     "CREATE TABLE stdata (code INTEGER, fname VARCHAR(20), lname VARCHAR(25), "
                     "entered SMALLINT, nidnumber INTEGER);",
                     nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db.get(), "INSERT INTO stdata VALUES (?,?,?,?,?)", -1, &insert, nullptr);
        for (int i = 0; i < rows; ++i) {
            const auto& f = first[static_cast<std::size_t>(i)];
            const auto& l = last[static_cast<std::size_t>(i)];
            sqlite3_bind_int(insert, 1, i + 1);
            // The length is in bytes, two for each UTF-16 unit. SQLITE_STATIC means SQLite keeps
            // the pointer without copying, so the vectors must stay unchanged until the statement
            // is finalized.
            sqlite3_bind_text16(insert, 2, f.utf16(), static_cast<int>(f.size() * 2),
                                SQLITE_STATIC);
            sqlite3_bind_text16(insert, 3, l.utf16(), static_cast<int>(l.size() * 2),
                                SQLITE_STATIC);
            sqlite3_bind_int(insert, 4, 1370 + i % 30);
            sqlite3_bind_int(insert, 5, 100000 + i);
            if (sqlite3_step(insert) != SQLITE_DONE) {
                state.SkipWithError(sqlite3_errmsg(db.get()));
                break;
            }
            sqlite3_reset(insert);
        }
        // Finalized before the close below, since sqlite3_close_v2 puts off the real closing while
        // a statement is still open.
        sqlite3_finalize(insert);
        sqlite3_exec(db.get(), "COMMIT", nullptr, nullptr, nullptr);
        // Closes the connection before the clock is read, so the figure covers the commit and the
        // close, as the import's figure covers its whole process.
        db.reset();
        state.SetIterationTime(static_cast<double>(Now() - started) / 1e9);
    }
    state.counters["rows_per_s"] = benchmark::Counter(
        static_cast<double>(rows), benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace

// Each Arg is the row count read through state.range(0). UseManualTime makes the library report
// the times given to SetIterationTime instead of its own clock.
BENCHMARK(LegacyImport)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
// The sizes match those of LegacyImport, so the two rows_per_s figures can be compared line by
// line.
BENCHMARK(SqliteBulkInsert)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
