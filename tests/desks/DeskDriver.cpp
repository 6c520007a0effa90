// One desk: the whole program in a process of its own, on the table files of a folder or on a
// database server, with one window filled in as an operator would and its confirm pressed on the
// test's word. Two of these run at once in the two-desk tests; the crash tests kill one.
//
// Usage: DeskDriver PLACE register CODE
//        DeskDriver PLACE select LAST FIRST COURSE...
//        DeskDriver PLACE report LAST FIRST PDF
// PLACE is a folder or a database URL. The driver prints "ready" once the window is filled,
// waits for a line on standard input, presses the confirm button and prints what the operator
// saw: "box TEXT" for a message, "error TEXT" for an error box (lines joined by " | "), then
// "stored" when the window went back to the main window, and "done" at the end.

#include "ReportToFile.h"
#include "app/Unit1.h"
#include "catalogue/Unit2.h"
#include "report/Unit5.h"
#include "reports/TRvOutputDialog.h"
#include "selection/Unit4.h"
#include "support/ProgramScenario.h"
#include "support/RecordingDialogService.h"

#include <QApplication>
#include <QDir>
#include <QTest>
#include <cstdio>

namespace {

void Say(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

void FillRegistration(const QString& code) {
    QTest::mouseClick(Form1->Button1, Qt::LeftButton);
    Form2->Edit1->SetText(code);
    Form2->Edit2->SetText(QStringLiteral("Desk"));
    Form2->Edit3->SetText(QStringLiteral("Student ") + code);
    Form2->Edit4->SetText(QStringLiteral("1403"));
    Form2->Edit5->SetText(code);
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

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QStringList args = application.arguments().mid(1);
    const QString mode = args.value(1);
    if (args.size() < 3 || (mode != u"register" && mode != u"select" && mode != u"report")) {
        std::fprintf(stderr,
                     "usage: DeskDriver PLACE register CODE | select LAST FIRST COURSE...\n");
        return 2;
    }
    const bool server = args[0].startsWith(u"postgres");
    if (!server && !QDir::setCurrent(args[0])) {
        std::fprintf(stderr, "cannot enter %s\n", qPrintable(args[0]));
        return 2;
    }
    testsupport::RecordingDialogService boxes;
    const bool registering = args[1] == u"register";
    const int code = testsupport::RunProgramScenario(
        &boxes,
        [&] {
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
        server ? args[0] : QString());
    Say(QStringLiteral("done"));
    return code;
}
