// One desk: the whole program in a process of its own, on the table files of a folder or on a
// database server, with one window filled in as an operator would and its confirm pressed on the
// test's word. Two of these run at once in the two-desk tests; the crash tests kill one.
//
// Usage: DeskDriver PLACE register CODE
//        DeskDriver PLACE select LAST FIRST COURSE...
//        DeskDriver PLACE report LAST FIRST PDF
//        DeskDriver PLACE registrations FIRST COUNT
//        DeskDriver PLACE selections FIRST COUNT COURSE...
// PLACE is a folder or a database URL; UNITSEL_DESK_TIMEOUT, when set, is the desk's server
// timeout in seconds, as its setting would give it. The driver prints "ready" once the window is
// filled, waits for a line on standard input, presses the confirm button and prints what the
// operator saw: "box TEXT" for a message, "error TEXT" for an error box (lines joined by " | "),
// then "stored" when the window went back to the main window, and "done" at the end.
//
// The last two are an operator at work: after the word, COUNT confirms one after another, of the
// students FIRST, FIRST+1... (registered as "Student CODE"; selected by the names "Last CODE",
// "First CODE" with the courses named), each pressed again after an error box, as an operator
// does, until the window goes back. Each line then starts with the code and the wall clock's
// milliseconds: "CODE MS stored", "CODE MS error TEXT", "CODE MS box TEXT" (a message ends that
// confirm: its window is left). A box that says the server lacks rows this desk stored ends the
// desk's work, as it tells the operator to.

#include "ReportToFile.h"
#include "app/Unit1.h"
#include "catalogue/Unit2.h"
#include "report/Unit5.h"
#include "reports/TRvOutputDialog.h"
#include "selection/Unit4.h"
#include "support/ProgramScenario.h"
#include "support/RecordingDialogService.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QTest>
#include <chrono>
#include <cstdio>
#include <libpq-fe.h>
#include <memory>
#include <string_view>
#include <thread>

namespace {

// Where the desk works: a folder of table files, or a server's URL.
QString Place;

// Whether the server of the URL takes a write now: a connection made (each silent host waited out
// for at most a couple of seconds, unless the URL says otherwise) to a server that is no standby.
bool ServerTakesWrites(const QString& url) {
    const QByteArray dbname = url.toUtf8();
    const char* keywords[] = {"connect_timeout", "dbname", nullptr};
    const char* values[] = {"2", dbname.constData(), nullptr};
    const std::unique_ptr<PGconn, decltype(&PQfinish)> probe(PQconnectdbParams(keywords, values, 1),
                                                             &PQfinish);
    if (PQstatus(probe.get()) != CONNECTION_OK)
        return false;
    const std::unique_ptr<PGresult, decltype(&PQclear)> recovery(
        PQexec(probe.get(), "SELECT pg_is_in_recovery()"), &PQclear);
    return PQresultStatus(recovery.get()) == PGRES_TUPLES_OK &&
           PQgetvalue(recovery.get(), 0, 0) == std::string_view("f");
}

// After an error box, the operator tries again once there is something to try against: on a
// server, once it takes writes again (a minute at the most, so that a lost server ends the desk's
// work with its boxes rather than hanging it); on the table files at once, since the lock's own
// timeout was the wait.
void WaitForRetry() {
    if (!Place.startsWith(u"postgres"))
        return;
    const auto bound = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!ServerTakesWrites(Place) && std::chrono::steady_clock::now() < bound)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

void Say(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

void TypeRegistration(const QString& code) {
    Form2->Edit1->SetText(code);
    Form2->Edit2->SetText(QStringLiteral("Desk"));
    Form2->Edit3->SetText(QStringLiteral("Student ") + code);
    Form2->Edit4->SetText(QStringLiteral("1403"));
    Form2->Edit5->SetText(code);
}

void FillRegistration(const QString& code) {
    QTest::mouseClick(Form1->Button1, Qt::LeftButton);
    TypeRegistration(code);
}

void FillSelection(const QStringList& names) {
    QTest::mouseClick(Form1->Button3, Qt::LeftButton);
    Form4->ComboBox1->SetText(names.value(0));
    Form4->ComboBox2->SetText(names.value(1));
    for (const QString& course : names.mid(2)) {
        Form4->ComboBox3->SetText(course);
        QTest::mouseClick(Form4->SpeedButton1, Qt::LeftButton);
    }
}

// The report window with a student named; the output-options dialog will answer with the file.
void FillReport(const QStringList& names, testsupport::RecordingDialogService& boxes) {
    QTest::mouseClick(Form1->Button5, Qt::LeftButton);
    Form5->ComboBox1->SetText(names.value(0));
    Form5->ComboBox2->SetText(names.value(1));
    const QString pdf = names.value(2);
    deskstest::AnswerReportWithFile(boxes, pdf);
}

qint64 Now() {
    return QDateTime::currentMSecsSinceEpoch();
}

// Says the boxes shown since the given count, each after the code and the time; whether one of
// them was a message rather than an error.
bool SayBoxes(int code, std::size_t since, const testsupport::RecordingDialogService& boxes) {
    const QString head = QStringLiteral("%1 %2 ").arg(code).arg(Now());
    bool message = false;
    for (std::size_t i = since; i < boxes.Boxes().size(); ++i) {
        const auto& box = boxes.Boxes()[i];
        message = message || box.kind != vcl::DialogService::Box::Error;
        QString text = box.text;
        Say(head +
            (box.kind == vcl::DialogService::Box::Error ? QStringLiteral("error ")
                                                        : QStringLiteral("box ")) +
            text.replace(u'\n', QStringLiteral(" | ")));
    }
    return message;
}

// Whether a box tells the operator to stop the office's work: the server lacks this desk's rows.
bool TellsToStop(std::size_t since, const testsupport::RecordingDialogService& boxes) {
    for (std::size_t i = since; i < boxes.Boxes().size(); ++i)
        if (boxes.Boxes()[i].text.contains(u"lacks rows that this desk stored"))
            return true;
    return false;
}

// Confirms one filled window until it is stored, or a message (not an error) ends it; false when
// a box told the operator to stop work.
bool ConfirmUntilStored(int code, vcl::TForm* window, vcl::TButton* confirm, vcl::TButton* back,
                        testsupport::RecordingDialogService& boxes) {
    for (;;) {
        const std::size_t before = boxes.Boxes().size();
        QTest::mouseClick(confirm, Qt::LeftButton);
        if (!window->isVisible()) {
            Say(QStringLiteral("%1 %2 stored").arg(code).arg(Now()));
            return true;
        }
        if (SayBoxes(code, before, boxes)) {
            QTest::mouseClick(back, Qt::LeftButton);
            return true;
        }
        if (TellsToStop(before, boxes))
            return false;
        WaitForRetry();
    }
}

// Opens a window until it shows without an error: opening reads the tables, and after an error
// box (the server away) the operator goes back and opens it again, since a window whose lists
// were not read is not ready for work.
void OpenUntilReady(int code, vcl::TButton* opener, vcl::TForm* window, vcl::TButton* back,
                    const testsupport::RecordingDialogService& boxes) {
    for (int tries = 0; tries < 600; ++tries) {
        const std::size_t before = boxes.Boxes().size();
        QTest::mouseClick(opener, Qt::LeftButton);
        if (window->isVisible() && boxes.Boxes().size() == before)
            return;
        SayBoxes(code, before, boxes);
        if (window->isVisible())
            QTest::mouseClick(back, Qt::LeftButton);
        WaitForRetry();
    }
}

void Work(const QStringList& args, testsupport::RecordingDialogService& boxes) {
    const bool registering = args[1] == u"registrations";
    const int first = args.value(2).toInt();
    const int count = args.value(3).toInt();
    const QStringList courses = args.mid(4);
    Say(QStringLiteral("ready"));
    char go[16];
    if (!std::fgets(go, sizeof go, stdin))
        return;
    for (int code = first; code < first + count; ++code) {
        if (registering) {
            OpenUntilReady(code, Form1->Button1, Form2, Form2->Button1, boxes);
            TypeRegistration(QString::number(code));
            if (!ConfirmUntilStored(code, Form2, Form2->Button2, Form2->Button1, boxes))
                return;
        } else {
            OpenUntilReady(code, Form1->Button3, Form4, Form4->Button1, boxes);
            Form4->ComboBox1->SetText(QStringLiteral("Last %1").arg(code));
            Form4->ComboBox2->SetText(QStringLiteral("First %1").arg(code));
            // Each course added again after an error box, until it is in the list.
            for (const QString& course : courses) {
                const qsizetype before = Form4->ListBox1->Items().size();
                Form4->ComboBox3->SetText(course);
                for (int tries = 0; tries < 600 && Form4->ListBox1->Items().size() == before;
                     ++tries) {
                    const std::size_t shown = boxes.Boxes().size();
                    QTest::mouseClick(Form4->SpeedButton1, Qt::LeftButton);
                    SayBoxes(code, shown, boxes);
                    if (Form4->ListBox1->Items().size() == before)
                        WaitForRetry();
                }
            }
            if (!ConfirmUntilStored(code, Form4, Form4->Button2, Form4->Button1, boxes))
                return;
        }
        // An operator's pace between two students, so that a desk's work spans a while and a
        // loss of the server meets it at work; nothing waits on it.
        QTest::qWait(10);
    }
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QStringList args = application.arguments().mid(1);
    const QString mode = args.value(1);
    const bool working = mode == u"registrations" || mode == u"selections";
    if (args.size() < 3 ||
        (mode != u"register" && mode != u"select" && mode != u"report" && !working)) {
        std::fprintf(stderr,
                     "usage: DeskDriver PLACE register CODE | select LAST FIRST COURSE...\n");
        return 2;
    }
    Place = args[0];
    const bool server = Place.startsWith(u"postgres");
    if (!server && !QDir::setCurrent(args[0])) {
        std::fprintf(stderr, "cannot enter %s\n", qPrintable(args[0]));
        return 2;
    }
    testsupport::RecordingDialogService boxes;
    const bool registering = args[1] == u"register";
    const int code = testsupport::RunProgramScenario(
        &boxes,
        [&] {
            if (working) {
                Work(args, boxes);
                return;
            }
            if (registering)
                FillRegistration(args[2]);
            else if (mode == u"select")
                FillSelection(args.mid(2));
            else
                FillReport(args.mid(2), boxes);
            const std::size_t before = boxes.Boxes().size();
            Say(QStringLiteral("ready"));
            char go[16];
            if (!std::fgets(go, sizeof go, stdin))
                return;
            vcl::TForm* window = registering         ? static_cast<vcl::TForm*>(Form2)
                                 : mode == u"select" ? static_cast<vcl::TForm*>(Form4)
                                                     : static_cast<vcl::TForm*>(Form5);
            vcl::TButton* confirm = registering         ? Form2->Button2
                                    : mode == u"select" ? Form4->Button2
                                                        : Form5->Button2;
            QTest::mouseClick(confirm, Qt::LeftButton);
            for (std::size_t i = before; i < boxes.Boxes().size(); ++i) {
                const auto& box = boxes.Boxes()[i];
                QString text = box.text;
                Say((box.kind == vcl::DialogService::Box::Error ? QStringLiteral("error ")
                                                                : QStringLiteral("box ")) +
                    text.replace(u'\n', QStringLiteral(" | ")));
            }
            if (!window->isVisible())
                Say(QStringLiteral("stored"));
        },
        server ? args[0] : QString(), qEnvironmentVariable("UNITSEL_DESK_TIMEOUT"));
    Say(QStringLiteral("done"));
    return code;
}
