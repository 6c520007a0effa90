// Appends self-checking rows to the student table of a folder through the table component, one
// post per row, as the program's append does it, and tells on standard output each row it is about
// to post and each post that returned. The crash test kills it at random moments.
//
// Usage: CrashDriver FOLDER FIRST COUNT

#include "CrashRow.h"
#include "core/Exception.h"
#include "db/TTable.h"
#include "db/choice/Database.h"

#include <QDir>
#include <QString>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: CrashDriver FOLDER FIRST COUNT\n");
        return 2;
    }
    if (!QDir::setCurrent(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "cannot enter %s\n", argv[1]);
        return 2;
    }
    const long first = std::strtol(argv[2], nullptr, 10);
    const long count = std::strtol(argv[3], nullptr, 10);
    try {
        db::Database::UseFiles();
        db::TTable table(QStringLiteral("Table1"), QStringLiteral("stdata.db"));
        for (long n = first; n < first + count; ++n) {
            const CrashRow row = CrashRow::For(static_cast<std::int32_t>(n));
            table.Open();
            table.Append();
            table.SetFieldValue(u"code", db::Value(row.code));
            table.SetFieldValue(u"fname", db::Value(row.fname));
            table.SetFieldValue(u"lname", db::Value(row.lname));
            table.SetFieldValue(u"entered", db::Value(row.entered));
            table.SetFieldValue(u"nidnumber", db::Value(row.nidnumber));
            std::printf("about to post %ld\n", n);
            std::fflush(stdout);
            table.Post();
            std::printf("posted %ld\n", n);
            std::fflush(stdout);
            table.Close();
        }
    } catch (const core::Exception& e) {
        std::printf("error %s\n", e.Message().toUtf8().replace('\n', " | ").constData());
        std::fflush(stdout);
        return 1;
    }
    return 0;
}
