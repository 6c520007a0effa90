/*
 * Prints the closing comparison of a benchmark run from the figures that the reporter collected.
 * Each figure is found by the benchmark's full name, so the names put together here must match the
 * registered ones to the letter. A figure that is not found travels on as an empty optional
 * through ratios and verdicts and is printed as "not run" or a dash, which lets a filtered run
 * print its summary too. A missed target changes the printed text and nothing else.
 */
#include "BenchSummary.h"

#include <cstdio>
#include <optional>
#include <string>

namespace bench {
namespace {

// Kept as text because the sizes are both printed and joined into benchmark names.
const char* const Sizes[] = {"10000", "100000", "1000000"};
// The position is the table number in the SnapshotLoad names, so the order must match that
// benchmark's: table:2 is printed as vahed.db.
const char* const Tables[] = {"stdata.db", "bdata.db", "vahed.db", "show.db"};

std::string Time(std::optional<double> ms) {
    if (!ms)
        return "not run";
    char text[32];
    if (*ms < 1.0)
        std::snprintf(text, sizeof text, "%.3f ms", *ms);
    else if (*ms < 100.0)
        std::snprintf(text, sizeof text, "%.2f ms", *ms);
    else
        std::snprintf(text, sizeof text, "%.0f ms", *ms);
    return text;
}

std::string Ratio(std::optional<double> ratio) {
    if (!ratio)
        return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.1fx", *ratio);
    return text;
}

// Holds a reference to the reporter, which must outlive it. It turns a missing figure into an
// empty optional, so that callers can chain lookups without testing each one.
class Lookup {
public:
    explicit Lookup(const SummaryReporter& figures) : figures_(figures) {}

    std::optional<double> Ms(const std::string& name) const {
        const auto figure = figures_.Find(name);
        return figure ? std::optional<double>(figure->milliseconds) : std::nullopt;
    }
    // A benchmark that did not run and one without this counter give the same empty result. The
    // test with contains() comes first because at() throws for an unknown counter.
    std::optional<double> Counter(const std::string& name, const std::string& counter) const {
        const auto figure = figures_.Find(name);
        if (!figure || !figure->counters.contains(counter))
            return std::nullopt;
        return figure->counters.at(counter);
    }

private:
    const SummaryReporter& figures_;
};

// Empty when either side is missing or the divisor is zero, so no infinite ratio gets into the
// table. With 60 ms and 12 ms the result is 5, printed as "5.0x".
std::optional<double> Divide(std::optional<double> a, std::optional<double> b) {
    if (!a || !b || *b == 0.0)
        return std::nullopt;
    return *a / *b;
}

// "met" or "MISSED" for a figure held against a bound; the figure itself leads.
std::string Verdict(std::optional<double> figure, double bound, bool atMost) {
    // A missing figure is neither met nor missed. The bound itself counts as met in both
    // directions. The unrounded figure is compared, so a ratio of 5.04 held to at most 5 is
    // printed as "5.0x" and still MISSED.
    if (!figure)
        return "not run";
    return (atMost ? *figure <= bound : *figure >= bound) ? "met" : "MISSED";
}

// The widths are minimums: a description longer than 62 characters is not cut but pushes the rest
// of its line to the right.
void Target(const char* what, const std::string& figure, const std::string& verdict) {
    std::printf("    %-62s %-12s %s\n", what, figure.c_str(), verdict.c_str());
}

} // namespace

void BenchSummary::Print(const SummaryReporter& figures) {
    const Lookup f(figures);
    std::printf("\n==== Summary: medians of this run; every ratio from figures of this run ====\n");

    std::printf("\n1. Scan of the student table, one text comparison per row (SQLite reads UTF-8 "
                "as stored)\n");
    // The heading and the rows below use the same column widths, so the two formats have to be
    // changed together.
    std::printf("    %-9s %-12s %-14s %-12s %-22s %s\n", "rows", "program", "sqlite3_step",
                "vector", "sqlite3_step/program", "program/vector");
    for (const char* rows : Sizes) {
        const auto program = f.Ms(std::string("ProgramScan/") + rows);
        const auto sqlite = f.Ms(std::string("SqliteStepLoop/") + rows);
        const auto vector = f.Ms(std::string("VectorLoop/") + rows);
        // The two ratios point in opposite directions. With 2 ms for the program, 12 ms for SQLite
        // and 1 ms for the vector, the first is 6.0x, by which the program is faster, and the
        // second 2.0x, by which it is slower. The temporary strings behind c_str() live until the
        // call is over.
        std::printf("    %-9s %-12s %-14s %-12s %-22s %s\n", rows, Time(program).c_str(),
                    Time(sqlite).c_str(), Time(vector).c_str(),
                    Ratio(Divide(sqlite, program)).c_str(), Ratio(Divide(program, vector)).c_str());
    }
    const auto speedUp = Divide(f.Ms("SqliteStepLoop/100000"), f.Ms("ProgramScan/100000"));
    const auto behind = Divide(f.Ms("ProgramScan/100000"), f.Ms("VectorLoop/100000"));
    // This bound is a minimum, hence false for atMost; the next target is a maximum.
    Target("100k rows: program at least 5x faster than sqlite3_step", Ratio(speedUp),
           Verdict(speedUp, 5.0, false));
    Target("100k rows: program within 5x of the vector loop", Ratio(behind),
           Verdict(behind, 5.0, true));

    std::printf("\n2. First-name reload (ComboBox1Change of the unit selection window)\n");
    for (const char* rows : Sizes)
        std::printf("    %-9s %s\n", rows,
                    Time(f.Ms(std::string("FirstNameReload/") + rows)).c_str());
    Target("100k students: at most 5 ms", Time(f.Ms("FirstNameReload/100000")),
           Verdict(f.Ms("FirstNameReload/100000"), 5.0, true));
    Target("1M students: at most 50 ms", Time(f.Ms("FirstNameReload/1000000")),
           Verdict(f.Ms("FirstNameReload/1000000"), 50.0, true));
    std::printf(
        "    Beside it, SQLite doing the filter (prepared SELECT fname ... WHERE lname = ?)\n");
    std::printf("    %-9s %-12s %-12s %s\n", "rows", "program", "SQLite WHERE", "WHERE/program");
    for (const char* rows : Sizes) {
        // These times were shown above already; they are looked up again to stand beside SQLite's.
        // A ratio above 1 means that the program is faster than the WHERE query.
        const auto program = f.Ms(std::string("FirstNameReload/") + rows);
        const auto where = f.Ms(std::string("SqliteWhere/") + rows);
        std::printf("    %-9s %-12s %-12s %s\n", rows, Time(program).c_str(), Time(where).c_str(),
                    Ratio(Divide(where, program)).c_str());
    }
    std::printf("    Keystroke in the last-name box (completion, then the first-name reload)\n");
    std::printf("    %-9s %-22s %s\n", "rows", "completes to a name", "completes to nothing");
    for (const char* rows : Sizes) {
        // Arguments that have names appear in the benchmark's name as name:value, giving for
        // instance Keystroke/rows:10000/completes:1.
        const std::string name = std::string("Keystroke/rows:") + rows + "/completes:";
        std::printf("    %-9s %-22s %s\n", rows, Time(f.Ms(name + "1")).c_str(),
                    Time(f.Ms(name + "0")).c_str());
    }
    // The slower kind is fixed here as the one that completes to nothing; the two times are not
    // compared to find it.
    const auto worstKey = f.Ms("Keystroke/rows:100000/completes:0");
    Target("100k students: a keystroke at most 16 ms (the slower kind)", Time(worstKey),
           Verdict(worstKey, 16.0, true));

    std::printf("\n3. Student registration confirm (duplicate scan, append, durable commit)\n");
    Target("100k students: at most 10 ms", Time(f.Ms("RegistrationConfirm/100000")),
           Verdict(f.Ms("RegistrationConfirm/100000"), 10.0, true));

    std::printf("\n4. Unit selection and report rows, 100k rows in every table\n");
    std::printf("    %-62s %s\n", "unit selection confirm, 12 courses (12 durable commits)",
                Time(f.Ms("SelectionConfirm/100000")).c_str());
    std::printf("    %-62s %s\n", "report preparation, a student with 12 courses",
                Time(f.Ms("ReportPreparation/100000")).c_str());

    std::printf("\n5. Default report laid out and written to PDF\n");
    for (const char* rows : {"100", "10000"}) {
        const std::string name = std::string("DefaultReportPdf/") + rows;
        // Counters are stored as floating-point numbers, so the page count is cast to print
        // without decimals.
        const auto pages = f.Counter(name, "pages");
        std::printf("    %-9s %-12s %s pages\n", rows, Time(f.Ms(name)).c_str(),
                    pages ? std::to_string(static_cast<int>(*pages)).c_str() : "-");
    }
    Target("10k report rows: at most 2 s", Time(f.Ms("DefaultReportPdf/10000")),
           Verdict(f.Ms("DefaultReportPdf/10000"), 2000.0, true));

    std::printf("\n6. Unit selection command (Button3Click: both lists loaded)\n");
    for (const char* rows : Sizes)
        std::printf("    %-9s %s\n", rows,
                    Time(f.Ms(std::string("UnitSelectionCommand/") + rows)).c_str());
    Target("100k students and courses: at most 100 ms", Time(f.Ms("UnitSelectionCommand/100000")),
           Verdict(f.Ms("UnitSelectionCommand/100000"), 100.0, true));
    std::printf(
        "    The last-name list opened the first time after the command (popup shown, painted)\n");
    for (const char* rows : Sizes)
        std::printf("    %-9s %s\n", rows,
                    Time(f.Ms(std::string("LastNameListOpen/") + rows)).c_str());
    std::printf("    The window layer's share, per row (100k rows):\n");
    // Spreads a time in milliseconds over 100,000 rows, so it fits only figures of that size. The
    // scale sets the unit: 250 ms with 1e3 gives 2.5 microseconds a row, and 0.8 ms with 1e6 gives
    // 8 nanoseconds.
    const auto perRow = [](std::optional<double> ms, double scale) {
        return ms ? std::optional<double>(*ms * scale / 100'000) : std::nullopt;
    };
    const auto addItem = perRow(f.Ms("ComboBoxAddItem/100000"), 1e3);
    const auto text = perRow(f.Ms("ComboBoxText/100000"), 1e6);
    const auto scan = perRow(f.Ms("ProgramScan/100000"), 1e6);
    const auto number = [](std::optional<double> value) {
        // The dash stays when there is no value to print over it.
        char digits[32] = "-";
        if (value)
            std::snprintf(digits, sizeof digits, "%.2f", *value);
        return std::string(digits);
    };
    std::printf("    %s us for an entry added to a combo box's list\n", number(addItem).c_str());
    std::printf("    %s ns for a combo box's text read; the engine's scan takes %s ns a row\n",
                number(text).c_str(), number(scan).c_str());

    std::printf("\n7. Start-up of Project1 to the main window shown, four tables of N rows\n");
    for (const char* rows : {"10000", "100000"}) {
        // Google Benchmark adds the fixed iteration count and the manual timing to a benchmark's
        // name, so both belong to the key; without them nothing would be found.
        const std::string name = std::string("Startup/") + rows + "/iterations:1/manual_time";
        const auto peak = f.Counter(name, "peak_MB");
        char memory[32] = "-";
        if (peak)
            std::snprintf(memory, sizeof memory, "%.0f MB", *peak);
        std::printf("    %-9s %-12s peak memory %s\n", rows, Time(f.Ms(name)).c_str(), memory);
    }

    std::printf("\n8. Legacy import of a student table (tabletool import, process start to end)\n");
    std::printf("    %-9s %-12s %-14s %-12s %-16s %s\n", "rows", "import", "rows/s", "peak memory",
                "SQLite alone", "import/SQLite alone");
    for (const char* rows : {"100000", "1000000"}) {
        const std::string name = std::string("LegacyImport/") + rows + "/iterations:1/manual_time";
        // The time of the bare SQLite insert for the same number of rows, against which the import
        // is set: 8 s over 4 s would be printed as 2.0x.
        const std::string floor =
            std::string("SqliteBulkInsert/") + rows + "/iterations:1/manual_time";
        const auto peak = f.Counter(name, "peak_MB");
        const auto rate = f.Counter(name, "rows_per_s");
        char memory[32] = "-", perSecond[32] = "-";
        if (peak)
            std::snprintf(memory, sizeof memory, "%.0f MB", *peak);
        if (rate)
            std::snprintf(perSecond, sizeof perSecond, "%.0f", *rate);
        std::printf("    %-9s %-12s %-14s %-12s %-16s %s\n", rows, Time(f.Ms(name)).c_str(),
                    perSecond, memory, Time(f.Ms(floor)).c_str(),
                    Ratio(Divide(f.Ms(name), f.Ms(floor))).c_str());
    }
    const std::string million = "LegacyImport/1000000/iterations:1/manual_time";
    // Times are in milliseconds throughout, so the bound of 10 s is written as 10'000.
    Target("1M rows: at most 10 s", Time(f.Ms(million)), Verdict(f.Ms(million), 10'000.0, true));
    const auto millionPeak = f.Counter(million, "peak_MB");
    char peakText[32] = "-";
    if (millionPeak)
        std::snprintf(peakText, sizeof peakText, "%.0f MB", *millionPeak);
    // The text is rounded to whole megabytes but the verdict is not: a peak of 200.4 is printed as
    // "200 MB" and is MISSED.
    Target("1M rows: peak memory at most 200 MB", peakText, Verdict(millionPeak, 200.0, true));

    std::printf("\nSnapshot of each table beside its file (target: at most twice the file)\n");
    std::printf("    %-10s %-9s %-10s %-12s %-10s %-8s %-16s %s\n", "table", "rows", "file",
                "snapshot", "ratio", "", "heap of the open", "read in");
    // allWithin starts as true and would stay so with no figures at all; anyRun tells that case
    // apart, and the target below then reads "not run".
    bool allWithin = true, anyRun = false;
    for (int t = 0; t < 4; ++t)
        for (const char* rows : Sizes) {
            const std::string name =
                "SnapshotLoad/table:" + std::to_string(t) + "/rows:" + std::string(rows);
            const auto file = f.Counter(name, "file_MB");
            const auto snapshot = f.Counter(name, "snapshot_MB");
            const auto ratio = f.Counter(name, "snapshot_per_file");
            const auto heap = f.Counter(name, "heap_per_file");
            // A table and size without a figure gets no line and has no say in the verdict.
            if (!ratio)
                continue;
            anyRun = true;
            allWithin = allWithin && *ratio <= 2.0;
            std::printf("    %-10s %-9s %-10.2f %-12.2f %-10.2f %-8s %-16s %s\n", Tables[t], rows,
                        *file, *snapshot, *ratio, *ratio <= 2.0 ? "met" : "MISSED",
                        Ratio(heap).c_str(), Time(f.Ms(name)).c_str());
        }
    std::printf("    (sizes in MB; heap of the open: all heap that the open file takes, its "
                "connection's page cache included, per byte of file)\n");
    // One snapshot above twice its file is enough for "no", however small the others are.
    Target("every snapshot at most twice its file", anyRun ? (allWithin ? "yes" : "no") : "-",
           anyRun ? (allWithin ? "met" : "MISSED") : "not run");

    std::printf("\n9. Several desks: the tables on a PostgreSQL server over loopback TCP, 100k "
                "students and courses\n");
    const auto registration = f.Ms("ServerRegistrationConfirm/100000");
    Target("registration confirm at most 10 ms", Time(registration),
           Verdict(registration, 10.0, true));
    const auto reload = f.Ms("ServerFirstNameReload/100000");
    Target("first-name reload at most 5 ms", Time(reload), Verdict(reload, 5.0, true));
    const auto seen = f.Ms("NewRowSeen/rows:100000/server:1/added:1");
    Target("another desk's new row seen at the next scan at most 5 ms", Time(seen),
           Verdict(seen, 5.0, true));
    const auto startup = f.Ms("ServerStartup/100000/iterations:1/manual_time");
    Target("start-up to the main window at most 1 s", Time(startup),
           Verdict(startup, 1000.0, true));
    std::printf("    next scan of the student table (a walk over every code):\n");
    for (const char* storage : {"1", "0"})
        for (const char* added : {"0", "1"}) {
            // Built this way, server 1 and added 1 give the very name that the target on another
            // desk's new row was looked up by.
            const std::string name =
                std::string("NewRowSeen/rows:100000/server:") + storage + "/added:" + added;
            // The first character is compared because these are C strings; comparing the pointers
            // with == would not compare the text.
            std::printf("      %-7s %-28s %s\n", *storage == '1' ? "server" : "files",
                        *added == '1' ? "after another desk's row" : "nothing changed",
                        Time(f.Ms(name)).c_str());
        }
    std::printf("    desks registering at once, each confirm right after the one before:\n");
    std::printf("      %-7s %-6s %-16s %-14s %-16s %s\n", "storage", "desks", "confirms per s",
                "median", "slowest confirm", "refused (locked)");
    for (const char* storage : {"1", "0"})
        for (const char* desks : {"1", "2", "8", "32"}) {
            // An example of the finished name is
            // DesksRegistering/desks:8/server:1/iterations:1/manual_time.
            const std::string name = std::string("DesksRegistering/desks:") + desks +
                                     "/server:" + storage + "/iterations:1/manual_time";
            const auto rate = f.Counter(name, "confirms_per_s");
            const auto refused = f.Counter(name, "refused");
            // The text is overwritten when there is a rate, so a combination that was left out
            // still gets its line.
            char perSecond[32] = "not run";
            if (rate)
                std::snprintf(perSecond, sizeof perSecond, "%.0f", *rate);
            // The two durations come from counters, not from the benchmark's own time. They must
            // be in milliseconds, as their names say, for Time to print them with the right unit.
            std::printf("      %-7s %-6s %-16s %-14s %-16s %s\n",
                        *storage == '1' ? "server" : "files", desks, perSecond,
                        Time(f.Counter(name, "median_ms")).c_str(),
                        Time(f.Counter(name, "slowest_ms")).c_str(),
                        refused ? std::to_string(static_cast<int>(*refused)).c_str() : "-");
        }
    std::printf("    the same desk on both storages (start-up to the main window, the unit "
                "selection window's lists loaded, peak memory by then):\n");
    std::printf("      %-9s %-15s %-8s %-12s %-12s %-10s %-9s %s\n", "students", "other tables",
                "storage", "start-up", "lists", "peak", "start-up", "peak");
    for (const char* every : {"0", "1"})
        for (const char* rows : {"100000", "1000000"}) {
            // Gives the names of a pair of runs that differ in the storage alone, so that their
            // ratio compares equal students and equal other tables.
            const auto name = [&](const char* server) {
                return std::string("DeskOnBoth/students:") + rows + "/every:" + every +
                       "/server:" + server + "/iterations:1/repeats:5/manual_time";
            };
            const std::string files = name("0"), server = name("1");
            // The files come first, so that each server line stands right below the one it is
            // measured against.
            for (const bool onServer : {false, true}) {
                const std::string& run = onServer ? server : files;
                const auto peak = f.Counter(run, "peak_MB");
                char memory[32] = "-";
                if (peak)
                    std::snprintf(memory, sizeof memory, "%.0f MB", *peak);
                // The line of the files leaves its ratio columns blank, being the base; a dash on
                // the server's line means that one of the two figures is missing.
                const std::string startupRatio =
                    onServer ? Ratio(Divide(f.Ms(server), f.Ms(files))) : "";
                const std::string peakRatio =
                    onServer
                        ? Ratio(Divide(f.Counter(server, "peak_MB"), f.Counter(files, "peak_MB")))
                        : "";
                std::printf("      %-9s %-15s %-8s %-12s %-12s %-10s %-9s %s\n", rows,
                            *every == '1' ? "as many rows" : "50 courses",
                            onServer ? "server" : "files", Time(f.Ms(run)).c_str(),
                            Time(f.Counter(run, "lists_ms")).c_str(), memory, startupRatio.c_str(),
                            peakRatio.c_str());
            }
        }
    for (const char* rows : {"100000", "1000000"}) {
        const std::string files = std::string("DeskOnBoth/students:") + rows +
                                  "/every:0/server:0/iterations:1/repeats:5/manual_time";
        // Starts as a copy of the files' name, in which the eight characters of server:0 are then
        // exchanged. The part every:0 stays, so the targets apply to the runs with 50 courses.
        std::string server = files;
        server.replace(server.find("server:0"), 8, "server:1");
        const std::string what = std::string(rows) + " students, 50 courses: ";
        const auto startupRatio = Divide(f.Ms(server), f.Ms(files));
        const auto peakRatio = Divide(f.Counter(server, "peak_MB"), f.Counter(files, "peak_MB"));
        // The joined description is a temporary string, which lasts until Target has returned; a
        // pointer to it must not be kept beyond that.
        Target((what + "start-up at most 1.5x the files'").c_str(), Ratio(startupRatio),
               Verdict(startupRatio, 1.5, true));
        Target((what + "peak memory at most 1.3x the files'").c_str(), Ratio(peakRatio),
               Verdict(peakRatio, 1.3, true));
    }
    std::printf("\n");
}

} // namespace bench
