// What the operator waits for, measured through the window system: the real program runs under a
// private Xvfb; keys and clicks go in as X events (XTest), and each figure ends at the last screen
// update they cause (DAMAGE on the root window), once the screen has been quiet for a while. Also
// start-up to the main window drawn, beside a bare Qt window started the same way, and the whole
// process's peak memory from start to exit, beside the program on empty tables.
//
// Usage: unitsel_operator_bench [--runs N] [--sizes 10000,100000,1000000,3000000] [--program P]
//                               [--server]
// Needs Xvfb; the program and the bare window are found beside this program's build (another
// build's program may be named, to hold two builds against each other in one run). With --server
// the tables are copied to a PostgreSQL server that the run starts, and the program works there;
// its peak is then also given above the program on empty tables on that server.

#include "BenchServer.h"
#include "BenchTables.h"

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

double NowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// How long the screen must stay unchanged before a figure counts as ended; before the command
// that is clicked as soon as the main window is drawn.
constexpr int QuietMs = 400, AtOnceQuietMs = 30;
// How long an action may take to show anything (start-up: a minute).
constexpr int ActionTimeoutMs = 10'000, StartTimeoutMs = 60'000;

pid_t Spawn(const std::string& program, const QString& folder, const std::string& display,
            const std::vector<std::string>& arguments = {}) {
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(folder.toLocal8Bit().constData()) != 0)
            _exit(127);
        setenv("DISPLAY", display.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        unsetenv("LD_PRELOAD");
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    return pid;
}

// The processor time the process has used so far, in clock ticks.
long CpuTicks(pid_t pid) {
    FILE* stat = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
    if (stat == nullptr)
        return -1;
    char line[1024];
    long ticks = -1;
    if (std::fgets(line, sizeof line, stat) != nullptr) {
        // After the command's name in parentheses: state, then fields 4 to 13, then utime, stime.
        const char* rest = std::strrchr(line, ')');
        unsigned long user = 0, system = 0;
        if (rest != nullptr &&
            std::sscanf(rest + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &user,
                        &system) == 2)
            ticks = static_cast<long>(user + system);
    }
    std::fclose(stat);
    return ticks;
}

// Waits until the process has used no processor time for a while: the tables' first reads, which
// run on threads of their own after the main window is drawn, have ended. An operator's first
// click comes later than that at the sizes with targets; at millions of rows it might not.
void WaitUntilIdle(pid_t pid) {
    long before = CpuTicks(pid);
    for (int i = 0; i < 600 && before >= 0; ++i) {
        usleep(200'000);
        const long now = CpuTicks(pid);
        if (now - before <= 1)
            return;
        before = now;
    }
}

// The process's largest resident size so far, in MB.
double PeakMB(pid_t pid) {
    FILE* status = std::fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
    if (status == nullptr)
        return 0.0;
    char line[256];
    double kB = 0.0;
    while (std::fgets(line, sizeof line, status) != nullptr)
        if (std::sscanf(line, "VmHWM: %lf kB", &kB) == 1)
            break;
    std::fclose(status);
    return kB / 1024.0;
}

class XServer {
public:
    explicit XServer(int number) : name_(":" + std::to_string(number)) {
        pid_ = fork();
        if (pid_ == 0) {
            execlp("Xvfb", "Xvfb", name_.c_str(), "-screen", "0", "1280x1024x24", "-nolisten",
                   "tcp", "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        for (int i = 0; i < 100 && display_ == nullptr; ++i) {
            usleep(50'000);
            display_ = XOpenDisplay(name_.c_str());
        }
        if (display_ == nullptr) {
            std::fprintf(stderr, "no X server at %s\n", name_.c_str());
            std::exit(1);
        }
        int error = 0;
        if (!XDamageQueryExtension(display_, &damageEvent_, &error)) {
            std::fprintf(stderr, "the X server has no DAMAGE\n");
            std::exit(1);
        }
        damage_ = XDamageCreate(display_, DefaultRootWindow(display_), XDamageReportRawRectangles);
        XSync(display_, False);
    }
    ~XServer() {
        XCloseDisplay(display_);
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }

    const std::string& Name() const { return name_; }

    // A part of the screen that an update must touch before the screen counts as settled.
    struct Area {
        int left = 0, top = 0, right = 0, bottom = 0;
        bool Touched(const XRectangle& r) const {
            return r.x < right && r.x + r.width > left && r.y < bottom && r.y + r.height > top;
        }
    };

    // Waits until the screen has been quiet for QuietMs (counted from the first update when one
    // is expected, and once `area` has been updated when given); the moment of the last update
    // seen, or none when nothing changed.
    std::optional<double> Settle(bool expectUpdate = false, int timeoutMs = ActionTimeoutMs,
                                 std::optional<Area> area = std::nullopt, int quietMs = QuietMs) {
        std::optional<double> last;
        double quietFrom = NowMs();
        const double deadline = quietFrom + timeoutMs;
        bool touched = !area;
        while (true) {
            while (XPending(display_) > 0) {
                XEvent event;
                XNextEvent(display_, &event);
                if (event.type != damageEvent_ + XDamageNotify)
                    continue;
                last = quietFrom = NowMs();
                const auto* damage = reinterpret_cast<const XDamageNotifyEvent*>(&event);
                touched = touched || area->Touched(damage->area);
            }
            const double now = NowMs();
            if ((touched && (last || !expectUpdate) && now - quietFrom >= quietMs) ||
                now > deadline)
                return touched ? last : std::nullopt;
            // Until the quiet time is up, or the deadline while an update is still awaited.
            const double wait =
                touched && now - quietFrom < quietMs ? quietMs - (now - quietFrom) : deadline - now;
            pollfd fd{ConnectionNumber(display_), POLLIN, 0};
            poll(&fd, 1, static_cast<int>(std::max(wait, 0.0)) + 1);
        }
    }

    void Move(int x, int y) {
        XTestFakeMotionEvent(display_, DefaultScreen(display_), x, y, CurrentTime);
        XFlush(display_);
    }
    void Button(bool press) {
        XTestFakeButtonEvent(display_, 1, press ? True : False, CurrentTime);
        XFlush(display_);
    }
    void Key(KeyCode code, bool press) {
        XTestFakeKeyEvent(display_, code, press ? True : False, CurrentTime);
        XFlush(display_);
    }
    KeyCode Code(KeySym sym) { return XKeysymToKeycode(display_, sym); }

    // What a window manager does when its close box is clicked: the window at that place, mapped,
    // is asked to close itself (WM_DELETE_WINDOW).
    void CloseWindowAt(int left, int top) {
        Window root = DefaultRootWindow(display_), parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display_, root, &root, &parent, &children, &count))
            return;
        const Atom protocols = XInternAtom(display_, "WM_PROTOCOLS", False);
        const Atom deleteWindow = XInternAtom(display_, "WM_DELETE_WINDOW", False);
        for (unsigned int i = 0; i < count; ++i) {
            XWindowAttributes a{};
            if (!XGetWindowAttributes(display_, children[i], &a) || a.map_state != IsViewable ||
                a.x != left || a.y != top)
                continue;
            XEvent event{};
            event.xclient.type = ClientMessage;
            event.xclient.window = children[i];
            event.xclient.message_type = protocols;
            event.xclient.format = 32;
            event.xclient.data.l[0] = static_cast<long>(deleteWindow);
            event.xclient.data.l[1] = CurrentTime;
            XSendEvent(display_, children[i], False, NoEventMask, &event);
        }
        XFree(children);
        XFlush(display_);
    }

    // Gives each character a key of its own, on keys that carry nothing, before a program starts.
    std::map<char16_t, KeyCode> MapCharacters(const QString& characters) {
        int low = 0, high = 0, perCode = 0;
        XDisplayKeycodes(display_, &low, &high);
        KeySym* map =
            XGetKeyboardMapping(display_, static_cast<KeyCode>(low), high - low + 1, &perCode);
        std::map<char16_t, KeyCode> keys;
        int code = low;
        for (const QChar c : characters) {
            if (keys.contains(c.unicode()))
                continue;
            while (code <= high) {
                bool empty = true;
                for (int k = 0; k < perCode; ++k)
                    empty = empty && map[(code - low) * perCode + k] == NoSymbol;
                if (empty)
                    break;
                ++code;
            }
            if (code > high)
                break;
            KeySym sym = c.unicode() < 0x100 ? static_cast<KeySym>(c.unicode())
                                             : 0x01000000 | static_cast<KeySym>(c.unicode());
            KeySym syms[2] = {sym, sym};
            XChangeKeyboardMapping(display_, code, 2, syms, 1);
            keys[c.unicode()] = static_cast<KeyCode>(code);
            ++code;
        }
        XFree(map);
        XSync(display_, False);
        return keys;
    }

private:
    std::string name_;
    pid_t pid_ = -1;
    Display* display_ = nullptr;
    int damageEvent_ = 0;
    Damage damage_ = 0;
};

double Median(std::vector<double> v) {
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The paths on which the operator drops the last-name list down, in the order a session takes them.
enum class ListPath {
    Empty,      // the box empty, the first time after the command
    Second,     // at once again
    Completed,  // after the name was typed, each letter completing it
    NoMatch,    // after a key that no name goes on with
    Reloaded,   // after a deletion reloaded the first names, and their list was dropped down
    ShownAgain, // after the window was closed by its close box and the command showed it again
    Count
};
constexpr int ListPaths = static_cast<int>(ListPath::Count);
const char* const ListPathNames[ListPaths] = {
    "box empty",
    "second opening",
    "after typing a prefix that completes",
    "after a text that matches nothing",
    "after a first-name reload",
    "after the window was hidden and shown again",
};

// The keys of the typing run, each on its own.
enum class KeyPath {
    First,     // the first key typed into the empty box (it completes)
    Delete,    // Delete of the completed part (the reload runs)
    Completes, // each later key, completing the name (their median)
    NoMatch,   // a key that no name goes on with
    Count
};
constexpr int KeyPaths = static_cast<int>(KeyPath::Count);
const char* const KeyPathNames[KeyPaths] = {
    "the first key typed",
    "Delete of the completed part",
    "a key that completes (median)",
    "a key that matches nothing",
};

struct Session {
    double startup = 0, command = 0, openFirstNames = 0;
    double openLastNames[ListPaths] = {};
    double keyPaths[KeyPaths] = {};
    std::vector<double> keys; // the typing run: completion, no match, deletion, clearing
    double peakMB = 0;
    bool ok = false;
};

// Main window at its designed place (no window manager: no frame), controls at their places.
constexpr int Form1X = 488, Form1Y = 191, Form4X = 440, Form4Y = 142, Form4Height = 434;

class Operator {
public:
    Operator(XServer& x, std::map<char16_t, KeyCode> keys) : x_(x), keys_(std::move(keys)) {}

    // Clicks at a place: the pointer goes there and the press is drawn first; the figure runs from
    // the release (a button acts on release) or from the press (a combo box opens on press).
    double Click(int px, int py, bool timedFromPress,
                 std::optional<XServer::Area> shows = std::nullopt) {
        x_.Move(px, py);
        x_.Settle();
        double from = NowMs();
        x_.Button(true);
        if (!timedFromPress) {
            x_.Settle();
            from = NowMs();
            x_.Button(false);
        }
        const auto end = x_.Settle(true, ActionTimeoutMs, shows);
        if (timedFromPress) {
            x_.Button(false);
            x_.Settle();
        }
        return end ? *end - from : -1.0;
    }
    // A key pressed and released, timed from the press, with a modifier held around it if given.
    double Key(KeyCode code, KeyCode modifier = 0) {
        if (modifier != 0)
            x_.Key(modifier, true);
        const double from = NowMs();
        x_.Key(code, true);
        const auto end = x_.Settle(true);
        x_.Key(code, false);
        if (modifier != 0)
            x_.Key(modifier, false);
        x_.Settle();
        return end ? *end - from : -1.0;
    }
    KeyCode CharKey(QChar c) const { return keys_.at(c.unicode()); }
    // The program's arguments in the sessions that follow (the server's URL).
    void UseArguments(std::vector<std::string> arguments) { arguments_ = std::move(arguments); }

    // On empty tables there is no list to open: the session is start-up, the command and the end.
    // With `atOnce` the session is start-up, the command clicked as soon as the main window is
    // drawn (the first reads may still run), and the end.
    Session Run(const std::string& program, const QString& folder, const QString& lastName,
                bool lists = true, bool atOnce = false) {
        Session s;
        const double started = NowMs();
        const pid_t pid = Spawn(program, folder, x_.Name(), arguments_);
        // Clicked at once: as soon as the main window has had no update for a frame or two.
        const auto drawn =
            x_.Settle(true, StartTimeoutMs, std::nullopt, atOnce ? AtOnceQuietMs : QuietMs);
        if (!drawn)
            return s;
        s.startup = *drawn - started;
        if (!atOnce)
            WaitUntilIdle(pid);
        s.command = Command();
        if (!lists || atOnce) {
            s.peakMB = PeakMB(pid);
            End(pid);
            s.ok = true;
            return s;
        }
        const auto open = [&](ListPath path) {
            s.openLastNames[static_cast<int>(path)] = OpenLastNames();
            Key(x_.Code(XK_Escape));
            Key(x_.Code(XK_End)); // the cursor back at the end of the text, nothing selected
        };
        open(ListPath::Empty);
        open(ListPath::Second);
        // Into the last-name box's text, then the name typed key by key.
        Click(Form4X + 130, Form4Y + 21, false);
        std::vector<double> completing;
        for (qsizetype i = 0; i < lastName.size(); ++i) {
            completing.push_back(Key(CharKey(lastName[i])));
            s.keys.push_back(completing.back());
            if (i > 0)
                continue;
            s.keyPaths[static_cast<int>(KeyPath::First)] = completing.back();
            completing.clear();
            // The completed part deleted; the same letter typed again completes it once more.
            s.keyPaths[static_cast<int>(KeyPath::Delete)] = Key(x_.Code(XK_Delete));
            s.keys.push_back(s.keyPaths[static_cast<int>(KeyPath::Delete)]);
            Key(x_.Code(XK_BackSpace));
            Key(CharKey(lastName[i]));
        }
        s.keyPaths[static_cast<int>(KeyPath::Completes)] = Median(completing);
        open(ListPath::Completed);
        s.keyPaths[static_cast<int>(KeyPath::NoMatch)] = Key(CharKey(u'#'));
        s.keys.push_back(s.keyPaths[static_cast<int>(KeyPath::NoMatch)]);
        open(ListPath::NoMatch);
        s.keys.push_back(Key(x_.Code(XK_BackSpace)));
        // The first-name list of that name (every last name is as common as any other).
        s.openFirstNames = Click(Form4X + 16, Form4Y + 53, true);
        Key(x_.Code(XK_Escape));
        open(ListPath::Reloaded);
        // The whole text selected and deleted.
        Key(x_.Code(XK_a), x_.Code(XK_Control_L));
        s.keys.push_back(Key(x_.Code(XK_BackSpace)));
        // The name typed again, the window closed by its close box, and shown by the command.
        for (const QChar c : lastName)
            Key(CharKey(c));
        x_.CloseWindowAt(Form4X, Form4Y);
        x_.Settle();
        Command();
        open(ListPath::ShownAgain);
        s.peakMB = PeakMB(pid);
        End(pid);
        s.ok = std::all_of(s.keys.begin(), s.keys.end(), [](double k) { return k >= 0; }) &&
               std::all_of(std::begin(s.openLastNames), std::end(s.openLastNames),
                           [](double o) { return o >= 0; }) &&
               s.command >= 0 && s.openFirstNames >= 0;
        return s;
    }

    // A bare window: start-up to drawn, and its peak memory.
    Session RunBare(const std::string& program, const QString& folder) {
        Session s;
        const double started = NowMs();
        const pid_t pid = Spawn(program, folder, x_.Name());
        const auto drawn = x_.Settle(true, StartTimeoutMs);
        s.startup = drawn ? *drawn - started : -1;
        s.peakMB = PeakMB(pid);
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        x_.Settle();
        s.ok = drawn.has_value();
        return s;
    }

private:
    // The unit selection command: a click on Button3 of the main window, to the unit selection
    // window drawn: its strip left of the main window must have been updated, whatever the
    // button's own look did before (a command that waits for the rows draws only after them).
    double Command() {
        return Click(Form1X + 175, Form1Y + 85, false,
                     XServer::Area{Form4X, Form4Y, Form1X, Form4Y + Form4Height});
    }
    // The last-name box's list, dropped down by its arrow (at the left: right to left).
    double OpenLastNames() { return Click(Form4X + 16, Form4Y + 21, true); }

    // The unit selection window's cancel (it stands over the main window), the main window's exit
    // button, then the process's end.
    void End(pid_t pid) {
        Click(Form4X + 62, Form4Y + 380, false);
        Click(Form1X + 175, Form1Y + 149, false);
        for (int i = 0; i < 200; ++i) {
            if (waitpid(pid, nullptr, WNOHANG) == pid)
                return;
            usleep(50'000);
        }
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }

    XServer& x_;
    std::map<char16_t, KeyCode> keys_;
    std::vector<std::string> arguments_;
};

double FilesMB(const QString& folder) {
    double bytes = 0;
    for (const char* file : {"stdata.db", "bdata.db", "vahed.db", "show.db"})
        bytes += static_cast<double>(QFileInfo(QDir(folder).filePath(file)).size());
    return bytes / (1024.0 * 1024.0);
}

// The machine's load average over the last minute, as uptime shows it: figures from a shared
// machine mean little without it.
std::string Load() {
    double load[1] = {};
    if (getloadavg(load, 1) != 1)
        return "unknown";
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", load[0]);
    return text;
}

const char* Verdict(double figure, double bound) {
    return figure >= 0 && figure <= bound ? "met" : "MISSED";
}

struct Options {
    int runs = 5;
    bool server = false;
    std::vector<int> sizes = {10'000, 100'000, 1'000'000};
    std::string program = UNITSEL_PROJECT1;
};

Options ReadOptions(int argc, char** argv) {
    Options o;
    // --server takes no value: the options are read one by one, so it may stand anywhere.
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--server")
            o.server = true;
        else if (i + 1 == argc)
            break;
        else if (option == "--runs")
            o.runs = std::atoi(argv[++i]);
        else if (option == "--program")
            o.program = argv[++i];
        else if (option == "--sizes") {
            o.sizes.clear();
            for (const QString& n : QString::fromLocal8Bit(argv[++i]).split(u','))
                o.sizes.push_back(n.toInt());
        }
    }
    return o;
}

// The program's peak on empty tables on the server: the client library and what it links (TLS,
// Kerberos, LDAP) are touched on that road only, a fixed cost that empty table files do not carry.
double EmptyOnServer(Operator& op, const std::string& program, const bench::BenchTables& empty,
                     const QString& lastName, int runs) {
    op.UseArguments(
        {"--database",
         bench::BenchServer::Shared().TablesOf(empty, QStringLiteral("operator0")).toStdString()});
    std::vector<double> peak;
    for (int r = 0; r < runs; ++r)
        peak.push_back(op.Run(program, empty.Path(), lastName, false).peakMB);
    return Median(peak);
}

// The baselines of this run: the bare window, and the program on empty tables (on the server too,
// where its road has a fixed cost of its own).
struct Baselines {
    double bareMs = 0, emptyMs = 0, emptyMB = 0, emptyServerMB = 0;
};

Baselines MeasureBaselines(Operator& op, const Options& o, const bench::BenchTables& empty,
                           const QString& lastName) {
    std::vector<double> bareStart, barePeak, emptyPeak, emptyStart;
    for (int r = 0; r < o.runs; ++r) {
        const Session b = op.RunBare(UNITSEL_BARE_WINDOW, empty.Path());
        bareStart.push_back(b.startup);
        barePeak.push_back(b.peakMB);
        const Session e = op.Run(o.program, empty.Path(), lastName, false);
        emptyStart.push_back(e.startup);
        emptyPeak.push_back(e.peakMB);
    }
    Baselines b{Median(bareStart), Median(emptyStart), Median(emptyPeak), 0};
    std::printf("bare Qt window: start-up to drawn %.0f ms, peak %.0f MB\n", b.bareMs,
                Median(barePeak));
    std::printf("program, empty tables: start-up to drawn %.0f ms, peak %.0f MB\n", b.emptyMs,
                b.emptyMB);
    b.emptyServerMB = b.emptyMB;
    if (o.server) {
        b.emptyServerMB = EmptyOnServer(op, o.program, empty, lastName, o.runs);
        std::printf("program, empty tables on the server: peak %.1f MB (%.1f MB above the "
                    "files)\n",
                    b.emptyServerMB, b.emptyServerMB - b.emptyMB);
    }
    std::printf("\n");
    return b;
}

// One size's sessions: each figure a list of one entry per session that went right.
struct SizeFigures {
    std::vector<double> start, command, commandAtOnce, openFirst, keyMedian, keyWorst, peak;
    std::vector<double> openLast[ListPaths], keyPath[KeyPaths];
};

SizeFigures RunSize(Operator& op, const Options& o, const bench::BenchTables& tables,
                    const QString& lastName, int rows) {
    SizeFigures f;
    for (int r = 0; r < o.runs; ++r) {
        const Session once = op.Run(o.program, tables.Path(), lastName, true, true);
        if (once.ok)
            f.commandAtOnce.push_back(once.command);
        const Session s = op.Run(o.program, tables.Path(), lastName);
        if (!s.ok) {
            std::printf("%d rows: a run went wrong\n", rows);
            continue;
        }
        f.start.push_back(s.startup);
        f.command.push_back(s.command);
        for (int p = 0; p < ListPaths; ++p)
            f.openLast[p].push_back(s.openLastNames[p]);
        for (int k = 0; k < KeyPaths; ++k)
            f.keyPath[k].push_back(s.keyPaths[k]);
        f.keyMedian.push_back(Median(s.keys));
        f.keyWorst.push_back(*std::max_element(s.keys.begin(), s.keys.end()));
        f.openFirst.push_back(s.openFirstNames);
        f.peak.push_back(s.peakMB);
    }
    return f;
}

void PrintSize(const SizeFigures& f, const Baselines& b, int rows, double files, bool server) {
    // Targets at 100 000 to 3 000 000 rows: one frame of a 120 Hz screen up to a million
    // students, of a 60 Hz screen at three million; other sizes show how the costs grow.
    const bool targets = rows >= 100'000 && rows <= 3'000'000;
    const bool big = rows >= 1'000'000;
    const double frame = rows > 1'000'000 ? 16.7 : 8.3;
    const double atOnce = rows > 1'000'000 ? 150 : rows == 1'000'000 ? 33 : 30;
    std::printf("%d rows in each table%s, table files %.1f MB, load average %s\n", rows,
                server ? " on the server" : "", files, Load().c_str());
    std::printf("  %-74s %9s %9s  %s\n", "", "median", "worst", targets ? "target" : "");
    const auto line = [&](const std::string& what, const std::vector<double>& v, double target,
                          const char* unit = "ms") {
        const double m = Median(v), w = *std::max_element(v.begin(), v.end());
        std::printf("  %-74s %7.1f%-2s %7.1f%-2s", what.c_str(), m, unit, w, unit);
        if (targets && target > 0)
            std::printf("  at most %g%s  %s", target, unit, Verdict(m, target));
        std::printf("\n");
    };
    std::vector<double> startEmpty, startBare, above, aboveFiles, aboveServer;
    for (std::size_t i = 0; i < f.start.size(); ++i) {
        startEmpty.push_back(f.start[i] / b.emptyMs);
        startBare.push_back(f.start[i] / b.bareMs);
        above.push_back(f.peak[i] - b.emptyMB);
        aboveFiles.push_back((f.peak[i] - b.emptyMB) / files);
        aboveServer.push_back((f.peak[i] - b.emptyServerMB) / files);
    }
    line("start-up to the main window drawn", f.start, 0);
    line("  x the program on empty tables", startEmpty, big ? 3 : 2, "x");
    line("  x a bare Qt window", startBare, 0, "x");
    line("unit selection command, click to window drawn", f.command, big ? 100 : 30);
    if (!f.commandAtOnce.empty())
        line("  the same, clicked as soon as the main window is drawn", f.commandAtOnce, atOnce);
    for (int p = 0; p < ListPaths; ++p)
        line(std::string("last-name list dropped down, ") + ListPathNames[p], f.openLast[p], frame);
    line("first-name list of the typed last name dropped down", f.openFirst, frame);
    for (int k = 0; k < KeyPaths; ++k)
        line(std::string("a key in the last-name box, ") + KeyPathNames[k], f.keyPath[k], frame);
    line("a key in the last-name box, worst of the typing run", f.keyWorst, frame);
    line("a key in the last-name box, median of the typing run", f.keyMedian, 0);
    line("peak memory", f.peak, 0, "MB");
    line("  above the program on empty tables", above, 0, "MB");
    line("  above empty tables, x the table files", aboveFiles, 1.5, "x");
    if (server)
        line("  above empty tables on the server, x the table files", aboveServer, 1.5, "x");
    std::printf("\n");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    const Options o = ReadOptions(argc, argv);
    // Student 2345's last name is typed; its bearers' first names are the list opened.
    const QString lastName = bench::BenchTables::LastName(2345);
    XServer x(90 + static_cast<int>(getpid() % 100));
    Operator op(x, x.MapCharacters(lastName + QStringLiteral("#")));
    x.Settle();

    std::printf(
        "What the operator waits for, through X events under Xvfb, to the last screen "
        "update (medians and the worst of %d runs; the screen counted as quiet after %d ms); "
        "load average %s\n\n",
        o.runs, QuietMs, Load().c_str());
    const bench::BenchTables empty(0);
    const Baselines baselines = MeasureBaselines(op, o, empty, lastName);
    for (const int rows : o.sizes) {
        const bench::BenchTables tables(rows, rows, rows, rows);
        // On the server: the same rows copied into a database of their own, the program started
        // on it (the table files' size stays the measure of the rows).
        if (o.server)
            op.UseArguments(
                {"--database", bench::BenchServer::Shared()
                                   .TablesOf(tables, QStringLiteral("operator%1").arg(rows))
                                   .toStdString()});
        const SizeFigures figures = RunSize(op, o, tables, lastName, rows);
        if (!figures.start.empty())
            PrintSize(figures, baselines, rows, FilesMB(tables.Path()), o.server);
    }
    return 0;
}
