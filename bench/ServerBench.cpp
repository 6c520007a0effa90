// Several desks, one office: the tables on a PostgreSQL server on this machine, reached over
// loopback TCP, with 100 000 students and courses. What the operator waits for at one desk, the
// same on the table files beside it where it is a fair comparison, and desks registering at once.

#include "BenchServer.h"
#include "BenchTables.h"
#include "ProgramWindows.h"
#include "StartupRun.h"
#include "app/Unit1.h"
#include "catalogue/Unit2.h"
#include "data/Scan.h"
#include "data/Variants.h"
#include "db/choice/Database.h"
#include "selection/Unit4.h"

#include <QFile>
#include <QProcess>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <map>
#include <memory>
#include <sqlite3.h>
#include <time.h>
#include <vector>

namespace {

using bench::BenchServer;
using bench::BenchTables;

int Rows(const benchmark::State& state) {
    return static_cast<int>(state.range(0));
}

// The program's windows on the server's tables for the length of one benchmark.
class ServerWindows {
public:
    explicit ServerWindows(const QString& url) {
        db::Database::UseServer(url);
        windows_ = std::make_unique<bench::ProgramWindows>();
    }
    ~ServerWindows() {
        windows_.reset();
        db::Database::UseFiles();
    }
    ServerWindows(const ServerWindows&) = delete;
    ServerWindows& operator=(const ServerWindows&) = delete;
    const bench::ProgramWindows& Windows() const { return *windows_; }

private:
    std::unique_ptr<bench::ProgramWindows> windows_;
};

// A student registration confirmed at a desk: the duplicate scan and the append in one write
// (the change row's lock, the rows other desks added since, the scan of the snapshot, the INSERT
// and its commit), the window's return.
void ServerRegistrationConfirm(benchmark::State& state) {
    const ServerWindows desk(BenchServer::Shared().Tables(Rows(state)));
    static int code = 6'000'000;
    for (auto _ : state) {
        state.PauseTiming();
        bench::FillNewStudent(++code);
        state.ResumeTiming();
        Form2->Button2Click(Form2->Button2);
    }
    desk.Windows().NoBoxes(state);
}

// The first names of one last name, reloaded by the unit selection window's change handler: one
// round trip that finds nothing new, then the scan of the snapshot.
void ServerFirstNameReload(benchmark::State& state) {
    const ServerWindows desk(BenchServer::Shared().Tables(Rows(state)));
    Form4->Show();
    Form4->ComboBox1->SetText(BenchTables::LastName(2345));
    for (auto _ : state)
        Form4->ComboBox1Change(Form4->ComboBox1);
    state.counters["first_names"] = Form4->ComboBox2->ItemCount();
    desk.Windows().NoBoxes(state);
}

// Another desk's new row, seen at the next scan of the student table (a duplicate scan's walk
// over every row's code). range(1): 1 the server, 0 the table files; range(2): 1 another desk
// stored a row just before, 0 nothing changed. On the files another program's commit makes the
// engine read the whole file again; on the server only the new row comes.
void NewRowSeen(benchmark::State& state) {
    const bool server = state.range(1) == 1;
    const bool added = state.range(2) == 1;
    std::unique_ptr<ServerWindows> desk;
    std::unique_ptr<bench::ProgramWindows> files;
    std::unique_ptr<PGconn, void (*)(PGconn*)> other(nullptr, PQfinish);
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> otherFile(nullptr, sqlite3_close_v2);
    if (server) {
        const QString url = BenchServer::Shared().Tables(Rows(state));
        desk = std::make_unique<ServerWindows>(url);
        other.reset(PQconnectdb(url.toUtf8().constData()));
    } else {
        BenchTables::Shared(Rows(state));
        files = std::make_unique<bench::ProgramWindows>();
        sqlite3* raw = nullptr;
        sqlite3_open("stdata.db", &raw);
        otherFile.reset(raw);
        // The desk's own reads hold the file's shared lock for a moment: wait for it, as the
        // program's connections do, instead of losing the row to SQLITE_BUSY.
        sqlite3_busy_timeout(raw, 5000);
    }
    static int code = 7'000'000;
    db::TTable& table = *Form2->Table1;
    std::int64_t seen = 0;
    for (auto _ : state) {
        if (added) {
            state.PauseTiming();
            const QByteArray insert =
                QStringLiteral("INSERT INTO stdata (code, fname, lname) VALUES (%1, 'x', 'y')")
                    .arg(++code)
                    .toUtf8();
            bool stored = false;
            if (server) {
                PGresult* result = PQexec(other.get(), insert.constData());
                stored = PQresultStatus(result) == PGRES_COMMAND_OK;
                PQclear(result);
            } else {
                stored = sqlite3_exec(otherFile.get(), insert.constData(), nullptr, nullptr,
                                      nullptr) == SQLITE_OK;
            }
            if (!stored) {
                state.SkipWithError("the other desk's row could not be stored");
                break;
            }
            state.ResumeTiming();
        }
        data::Walk(table, [&] { seen = data::VarToInt(table.FieldValue(u"code")); });
    }
    if (added && seen != code)
        state.SkipWithError("the scan did not see the other desk's row");
    state.SetLabel(std::string(server ? "server" : "files") +
                   (added ? ", a row added by another desk" : ", nothing changed"));
}

qint64 Now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

// Start-up of the real program on the server: from starting the process to its main window shown.
void ServerStartup(benchmark::State& state) {
    const QString url = BenchServer::Shared().Tables(Rows(state));
    // A working folder without table files: the tables are the server's.
    bench::MeasureStartup(state, QDir::tempPath(), {QStringLiteral("--database"), url},
                          BenchTables::Shared(Rows(state)).Path() +
                              QStringLiteral("/server-startup-probe.txt"));
}

// The same desk on the table files and on the server, side by side in one run: start-up to the
// main window, the unit selection window's lists loaded from it (the students' and the courses'
// rows read), and the peak memory by then. range(0): students; range(1): 0 with 50 courses and
// no selection or report rows, 1 with that many rows in every table; range(2): 1 the server, 0
// the files.
void DeskOnBoth(benchmark::State& state) {
    const int rows = Rows(state);
    const bool everyTable = state.range(1) == 1;
    const bool server = state.range(2) == 1;
    static std::map<std::pair<int, bool>, std::unique_ptr<BenchTables>> folders;
    auto& folder = folders[{rows, everyTable}];
    if (!folder)
        folder = everyTable ? std::make_unique<BenchTables>(rows, rows, rows, rows)
                            : std::make_unique<BenchTables>(rows, 50);
    const QString probe = folder->Path() + QStringLiteral("/desk-probe.txt");
    if (server) {
        const QString url = BenchServer::Shared().TablesOf(
            *folder, QStringLiteral("desk%1_%2").arg(rows).arg(everyTable ? 4 : 1));
        bench::MeasureStartup(state, QDir::tempPath(), {QStringLiteral("--database"), url}, probe,
                              true);
    } else {
        bench::MeasureStartup(state, folder->Path(), {}, probe, true);
    }
    state.SetLabel(std::string(server ? "server" : "files") +
                   (everyTable ? ", every table that many rows" : ", 50 courses"));
}

// Desks registering students at once, each a process with the program's windows, each confirm
// right after the one before: the confirms of all desks per second (from the word to go to the
// last desk's end), the slowest confirm any desk waited for, and how many ended in the lock
// message instead. range(0): desks; range(1): 1 the
// server, 0 the table files of one folder.
void DesksRegistering(benchmark::State& state) {
    const int desks = static_cast<int>(state.range(0));
    const bool server = state.range(1) == 1;
    constexpr int PerDesk = 40;
    const QString place =
        server ? BenchServer::Shared().Tables(100'000) : BenchTables::Shared(100'000).Path();
    static int firstCode = 20'000'000; // fresh codes for every desk of every run
    std::vector<long long> all;
    int refused = 0; // confirms that ended in an error box (a lock waited for past its timeout)
    for (auto _ : state) {
        std::vector<std::unique_ptr<QProcess>> running;
        for (int d = 0; d < desks; ++d) {
            auto& p = running.emplace_back(std::make_unique<QProcess>());
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p->start(QStringLiteral(UNITSEL_BENCH_DESK),
                     {place, QString::number(firstCode), QString::number(PerDesk)});
            firstCode += 100'000;
        }
        for (auto& p : running) {
            while (!p->canReadLine() && p->waitForReadyRead(120'000)) {
            }
            if (p->readLine() != "ready\n") {
                state.SkipWithError("a desk did not start");
                return;
            }
        }
        const qint64 started = Now();
        // Written out to every desk before any is waited for: a process's input is sent only while
        // that process is being served.
        for (auto& p : running)
            p->write("go\n");
        for (auto& p : running)
            p->waitForBytesWritten(5000);
        for (auto& p : running)
            p->waitForFinished(600'000);
        const qint64 ended = Now();
        for (auto& p : running) {
            const QList<QByteArray> lines = p->readAllStandardOutput().split('\n');
            if (p->exitCode() != 0 || !lines.contains("done")) {
                state.SkipWithError(("a desk failed: " + lines.join(' ')).toStdString().c_str());
                return;
            }
            for (const QByteArray& line : lines) {
                if (line.startsWith("refused "))
                    refused += line.mid(8).toInt();
                else if (!line.isEmpty() && line != "done")
                    all.push_back(line.toLongLong());
            }
        }
        state.SetIterationTime(static_cast<double>(ended - started) / 1e9);
        state.counters["confirms_per_s"] =
            static_cast<double>(desks * PerDesk) / (static_cast<double>(ended - started) / 1e9);
    }
    std::sort(all.begin(), all.end());
    if (!all.empty()) {
        state.counters["slowest_ms"] = static_cast<double>(all.back()) / 1e3;
        state.counters["median_ms"] = static_cast<double>(all[all.size() / 2]) / 1e3;
    }
    state.counters["refused"] = refused;
    state.SetLabel(server ? "server" : "files");
}

} // namespace

BENCHMARK(ServerRegistrationConfirm)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(ServerFirstNameReload)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(NewRowSeen)
    ->ArgsProduct({{100'000}, {1, 0}, {1, 0}})
    ->ArgNames({"rows", "server", "added"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ServerStartup)
    ->Arg(100'000)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(DeskOnBoth)
    ->ArgsProduct({{100'000, 1'000'000}, {0, 1}, {0, 1}})
    ->ArgNames({"students", "every", "server"})
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(DesksRegistering)
    ->ArgsProduct({{1, 2, 8, 32}, {1, 0}})
    ->ArgNames({"desks", "server"})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
