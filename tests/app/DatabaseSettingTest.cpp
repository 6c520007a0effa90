#include "app/DatabaseSetting.h"

#include "core/Exception.h"

#include <gtest/gtest.h>

namespace {

// How the program reads the url of its setting file; the launcher's reading must agree (its own
// test starts the launcher on such a file).
TEST(DatabaseSetting, TheUrlOfTheDatabaseSectionAsWritten) {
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
        try {
            DatabaseSetting::DeadlineOf(timeout);
            ADD_FAILURE() << "accepted";
        } catch (const core::Exception& e) {
            EXPECT_TRUE(e.Message().contains(u"timeout of the section [database]"));
            EXPECT_TRUE(e.Message().endsWith(timeout));
        }
    }
}

} // namespace
