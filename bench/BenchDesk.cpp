// One desk of the several-desks benchmark: the program's windows over the tables on a server (or
// the table files of a folder), registering students one after another as fast as the confirm
// allows. Prints "ready" once its windows are up, waits for a line on standard input, then makes
// its registrations and prints the time of each confirm in microseconds, one a line, the number of
// confirms refused with an error ("refused N"), then "done".
//
// Usage: BenchDesk PLACE FIRST-CODE COUNT     (PLACE: a database URL or a folder)

#include "ProgramWindows.h"
#include "catalogue/Unit2.h"
#include "core/Exception.h"
#include "db/choice/Database.h"

#include <QApplication>
#include <QDir>
#include <chrono>
#include <cstdio>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QStringList args = application.arguments().mid(1);
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: BenchDesk PLACE FIRST-CODE COUNT\n");
        return 2;
    }
    if (args[0].startsWith(u"postgres"))
        db::Database::UseServer(args[0]);
    else {
        db::Database::UseFiles();
        QDir::setCurrent(args[0]);
    }
    const int firstCode = args[1].toInt();
    const int count = args[2].toInt();
    std::vector<long long> times;
    int refused = 0;
    times.reserve(static_cast<std::size_t>(count));
    {
        bench::ProgramWindows windows;
        std::printf("ready\n");
        std::fflush(stdout);
        char go[16];
        if (!std::fgets(go, sizeof go, stdin))
            return 2;
        for (int i = 0; i < count; ++i) {
            Form2->Show();
            Form2->Edit1->SetText(QString::number(firstCode + i));
            Form2->Edit2->SetText(QStringLiteral("سارا"));
            Form2->Edit3->SetText(QStringLiteral("تازه وارد"));
            Form2->Edit4->SetText(QStringLiteral("1403"));
            Form2->Edit5->SetText(QStringLiteral("123456"));
            const auto start = std::chrono::steady_clock::now();
            try {
                Form2->Button2Click(Form2->Button2);
            } catch (const core::Exception&) {
                // The operator would see the error box (a lock waited for too long) and confirm
                // again: counted, and the time it took is a confirm's wait all the same.
                ++refused;
                Form2->Table1->Close();
            }
            times.push_back(std::chrono::duration_cast<std::chrono::microseconds>(
                                std::chrono::steady_clock::now() - start)
                                .count());
            if (!windows.Boxes().isEmpty()) {
                std::printf("box %s\n", windows.Boxes().first().toUtf8().constData());
                return 1;
            }
        }
    }
    for (const long long us : times)
        std::printf("%lld\n", us);
    std::printf("refused %d\n", refused);
    std::printf("done\n");
    return 0;
}
