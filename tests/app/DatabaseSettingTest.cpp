/*
 * Checks how the database setting file is read, from its text up to its effect on start-up. The
 * parsing tests work on strings alone: the url and timeout of the section are taken out as text,
 * and the timeout is then turned into a deadline or refused with an exception. The file tests put
 * various things at the setting's path and expect either a plain read or an error naming the path
 * and the reason. The last test runs the program's start-up on an unreadable setting and expects
 * one error box and exit code 1.
 */
#include "app/DatabaseSetting.h"

#include "app/Project1.h"
#include "core/Exception.h"
#include "support/RecordingDialogService.h"
#include "support/TableFixture.h"
#include "support/TempFolder.h"
#include "support/WithoutBlocking.h"

#include <QFile>
#include <chrono>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// How the program reads the url of its setting file; the launcher's reading must agree (its own
// test starts the launcher on such a file).
TEST(DatabaseSetting, TheUrlOfTheDatabaseSectionAsWritten) {
    // An empty url stands for none found, as in the third row, where the section holds only
    // commented urls. Of two urls in the section the last one wins, and spaces, quotes and a
    // carriage return around the value are dropped.
    const struct {
        const char* text;
        const char* url;
    } cases[] = {
        {"[database]\nurl=postgresql://clerk@db/office\n", "postgresql://clerk@db/office"},
        {"[database]\n  url =  \"postgresql://db/office?sslmode=require\"  \r\n",
         "postgresql://db/office?sslmode=require"},
        // Only the database section counts; comments and other keys are passed over.
        {"url=wrong\n[other]\nurl=wrong\n[database]\n# url=commented\n; url=too\nuser=x\n", ""},
        // A comma or an equals sign in the value is kept, as a multi-host URL needs.
        {"[database]\nurl=postgresql://a:5432,b:5432/office?target_session_attrs=read-write\n",
         "postgresql://a:5432,b:5432/office?target_session_attrs=read-write"},
        {"[database]\nurl=first\nurl=second\n", "second"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DatabaseSetting::UrlIn(QString::fromUtf8(c.text)), QString::fromUtf8(c.url));
    }
}

TEST(DatabaseSetting, TheTimeoutIsWholeSecondsPastTheLockTimeout) {
    EXPECT_EQ(DatabaseSetting::TimeoutIn(QStringLiteral("[database]\nurl=x\ntimeout = 25\n")),
              QStringLiteral("25"));
    // An empty timeout gives the default of 10 seconds. Otherwise whole seconds from 3 to 600 are
    // accepted, both ends included, so 2 and 601 are refused just outside them.
    const struct {
        const char* timeout;
        long long milliseconds; // 0: refused
    } cases[] = {
        {"", 10000}, {"3", 3000}, {"600", 600000}, {"2", 0}, {"601", 0}, {"1.5", 0}, {"ten", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.timeout);
        const QString timeout = QString::fromUtf8(c.timeout);
        if (c.milliseconds > 0) {
            EXPECT_EQ(DatabaseSetting::DeadlineOf(timeout).count(), c.milliseconds);
            continue;
        }
        // Refusal means an exception, so reaching the line after the call is the failure. The
        // message must name the section and end with the text as written, so that the user can
        // find it.
        try {
            DatabaseSetting::DeadlineOf(timeout);
            ADD_FAILURE() << "accepted";
        } catch (const core::Exception& e) {
            EXPECT_TRUE(e.Message().contains(u"timeout of the section [database]"));
            EXPECT_TRUE(e.Message().endsWith(timeout));
        }
    }
}

// Reads the setting, failing the test rather than hanging should the read wait on the file.
QString ReadWithin5s(const QString& path) {
    // Gives the error's message, or an empty string when the read succeeded.
    return testsupport::ErrorWithoutBlocking(path, [&] { DatabaseSetting::Read(path); });
}

TEST(DatabaseSetting, OnlyARegularFileOfAtMost64KiBWithoutANulByteIsRead) {
    const testsupport::TempFolder folder;
    const QString path = folder.File(QStringLiteral("unitselection.conf"));
    const QByteArray setting = QByteArrayLiteral("[database]\nurl = postgresql://db/office\n");
    // ASSERT returns from the lambda alone, so a failed write is recorded but the case that called
    // it still goes on.
    const auto write = [&](const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    };
    // The setting is 40 bytes long, so 65496 '#' characters fill it up to exactly 65536 and one
    // more passes the limit. The filling is a comment line and leaves the url as it was. A missing
    // file counts as read, not as an error.
    const struct {
        const char* name;
        std::function<void()> make;
        const char* reason; // empty: read
    } cases[] = {
        {"no file", [] {}, ""},
        {"64 KiB exactly", [&] { write(setting + QByteArray(64 * 1024 - setting.size(), '#')); },
         ""},
        {"a byte more", [&] { write(setting + QByteArray(64 * 1024 + 1 - setting.size(), '#')); },
         "it is larger than 64 KiB"},
        {"a NUL inside the url",
         [&] { write(QByteArrayLiteral("[database]\nurl = \0\0postgres\0ql://x/y\n")); },
         "its line 2 holds a NUL byte"},
        {"a FIFO", [&] { ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0); },
         "it is a FIFO, not a regular file"},
        {"an endless device", [&] { ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path)); },
         "it is a device, not a regular file"},
        {"a folder", [&] { ASSERT_EQ(mkdir(QFile::encodeName(path).constData(), 0700), 0); },
         "it is a folder, not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Made only now, not when the table is built, because all the cases use the same path.
        c.make();
        const QString error = ReadWithin5s(path);
        if (*c.reason == '\0')
            EXPECT_EQ(error, QString());
        else
            EXPECT_EQ(error, QStringLiteral("The setting file %1 cannot be read: %2.")
                                 .arg(path, QString::fromUtf8(c.reason)));
        // Clears the path for the next case, as mkfifo, mkdir and link fail on a name that is
        // taken. remove takes files, FIFOs and the link itself, not the device behind it; rmdir
        // takes the folder. Whichever does not apply fails without harm.
        QFile::remove(path);
        rmdir(QFile::encodeName(path).constData());
    }
    // Shows that an ordinary file at the same path still gives its url after all the refusals.
    write(setting);
    EXPECT_EQ(DatabaseSetting::UrlIn(DatabaseSetting::Read(path)),
              QStringLiteral("postgresql://db/office"));
}

TEST(DatabaseSetting, ASettingThatCannotBeReadEndsStartUpInItsBoxWithCodeOne) {
    const testsupport::TempFolder folder;
    testsupport::TableFixture::CreateDefaultTables();
    const QString path = folder.File(QStringLiteral("unitselection.conf"));
    // Fatal, because without the FIFO the file would merely be missing, which is no error, and
    // start-up would go on.
    ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    testsupport::RecordingDialogService boxes;
    // Named on the command line or not, the server's timeout is in the file: it is read either way.
    for (const QString& database : {QString(), QStringLiteral("postgresql://db.invalid/office")}) {
        // Both rounds share the recorder, so without this the second would count the first one's
        // box as well.
        boxes.Clear();
        StartupOptions options;
        options.dialogs = &boxes;
        options.database = database;
        options.settingFile = path;
        EXPECT_EQ(RunProject1(options), 1);
        // Must stop the test on failure, since the next lines index the first box.
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_EQ(boxes.Boxes()[0].caption, QStringLiteral("Application Error"));
        EXPECT_TRUE(boxes.Boxes()[0].text.endsWith(
            QStringLiteral("The setting file %1 cannot be read: it is a FIFO, not a regular file.")
                .arg(path)))
            << boxes.Boxes()[0].text.toStdString();
    }
}

} // namespace
