// One operator registering students, as the student registration window does it at table level:
// a duplicate scan of the student table, then an append and a post of the typed texts. Two of
// these run at once on the same folder in the two-operator test.
//
// Usage: OperatorDriver FOLDER OPERATOR COUNT PAUSE-US
// Waits for a line on standard input, so that both operators start together, then registers the
// codes OPERATOR*1000000 + 0 .. COUNT-1, and every eighth time also one of its own earlier codes
// again, which the duplicate scan must refuse. Between two registrations it pauses up to PAUSE-US
// microseconds, as an operator types: flat out, one process would hold the file nearly all the
// time and the other would only wait. Halfway it says "halfway" and waits for another line, so
// that the test can have both operators at work before either goes on. Tells each outcome on
// standard output.

#include "CrashRow.h"
#include "core/Exception.h"
#include "core/IntegerText.h"
#include "data/Scan.h"
#include "data/Variants.h"
#include "db/TTable.h"
#include "db/choice/Database.h"

#include <QDir>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>

namespace {

// The registration's steps, with the texts as an operator would type them.
void Register(db::TTable& table, std::int32_t code) {
    const CrashRow row = CrashRow::For(code);
    const QString codeText = QString::number(code);
    bool taken = false;
    try {
        data::Walk(table, [&] {
            if (data::VarEquals(table.FieldValue(u"code"), core::IntegerText::StrToInt(codeText)))
                taken = true;
        });
        if (taken) {
            std::printf("duplicate %d\n", code);
        } else {
            table.Open();
            table.Append();
            table.SetFieldValue(u"code", db::Value(codeText));
            table.SetFieldValue(u"fname", db::Value(row.fname));
            table.SetFieldValue(u"lname", db::Value(row.lname));
            table.SetFieldValue(u"entered", db::Value(QString::number(row.entered)));
            table.SetFieldValue(u"nidnumber", db::Value(QString::number(row.nidnumber)));
            table.Post();
            table.Close();
            std::printf("posted %d\n", code);
        }
    } catch (const core::Exception& e) {
        // The error box would show it; the table stays open as the failed handler left it.
        std::printf("refused %d %s\n", code, e.Message().toUtf8().replace('\n', " | ").constData());
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: OperatorDriver FOLDER OPERATOR COUNT PAUSE-US\n");
        return 2;
    }
    if (!QDir::setCurrent(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "cannot enter %s\n", argv[1]);
        return 2;
    }
    const int op = std::atoi(argv[2]);
    const int count = std::atoi(argv[3]);
    std::minstd_rand random(static_cast<unsigned>(op));
    std::uniform_int_distribution<int> pause(0, std::atoi(argv[4]));
    char go[16];
    if (!std::fgets(go, sizeof go, stdin))
        return 2;

    db::Database::UseFiles();
    db::TTable table(QStringLiteral("Table1"), QStringLiteral("stdata.db"));
    for (int i = 0; i < count; ++i) {
        if (i == count / 2) {
            std::printf("halfway\n");
            std::fflush(stdout);
            if (!std::fgets(go, sizeof go, stdin))
                return 2;
        }
        Register(table, op * 1000000 + i);
        if (i % 8 == 7)
            Register(table, op * 1000000 + i - 3);
        std::this_thread::sleep_for(std::chrono::microseconds(pause(random)));
    }
    std::printf("done\n");
    return 0;
}
