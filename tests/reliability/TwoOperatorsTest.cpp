// Two operators register students into the same folder at the same time, each in its own process:
// every row is stored exactly once, none is lost, and every wait for the other's lock ends in
// success or in the engine's clear word that the file is locked.

#include "CrashRow.h"
#include "data/Scan.h"
#include "db/TTable.h"
#include "support/TableFixture.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QHash>
#include <QProcess>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>

namespace {

using db::Value;
using testsupport::TableFixture;

constexpr int Operators = 2;

// The engine's word that another program holds the file: at open or scan its lock message; at a
// post, the row that could not be stored, with the same lock message as its reason.
bool SaysLocked(const QString& message) {
    const QStringList lines = message.split(QStringLiteral(" | "));
    return lines.value(0) == u"The table file is locked by another program." ||
           (lines.value(0) == u"The row could not be stored." &&
            lines.value(1) == u"The table file is locked by another program.");
}

struct Outcome {
    int posted = 0, duplicates = 0, lockRefusals = 0;
    int turns = 0; // how often the table's rows pass from one operator to the other
};

// Runs the operators together and checks every line they told against the table they left.
Outcome RunOperators(int registrations, int pauseUs) {
    Outcome out;
    std::vector<std::unique_ptr<QProcess>> operators;
    for (int op = 1; op <= Operators; ++op) {
        auto& p = operators.emplace_back(std::make_unique<QProcess>());
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QStringLiteral(UNITSEL_OPERATOR_DRIVER),
                 {QDir::currentPath(), QString::number(op), QString::number(registrations),
                  QString::number(pauseUs)});
        EXPECT_TRUE(p->waitForStarted());
    }
    const auto tell = [&](const char* word) {
        for (auto& p : operators) {
            p->write(word);
            EXPECT_TRUE(p->waitForBytesWritten(5000));
        }
    };
    // The word to start goes out to both before either is waited for; the word to go on, once
    // both are halfway. So each half of the table holds rows of both, and the rows pass from one
    // operator to the other at least twice, however the machine schedules the two.
    tell("go\n");
    std::vector<QByteArray> said(Operators);
    for (int op = 0; op < Operators; ++op)
        while (!said[op].contains("halfway\n") && operators[op]->waitForReadyRead(120000))
            said[op] += operators[op]->readAllStandardOutput();
    tell("on\n");

    // What each code should be in the table: posted once (1) or refused (0).
    QHash<std::int32_t, int> expected;
    for (int op = 0; op < Operators; ++op) {
        QProcess* p = operators[op].get();
        EXPECT_TRUE(p->waitForFinished(120000));
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), 0);
        said[op] += p->readAllStandardOutput();
        QStringList lines = QString::fromUtf8(said[op]).split(u'\n', Qt::SkipEmptyParts);
        EXPECT_EQ(lines.removeAll(QStringLiteral("halfway")), 1);
        EXPECT_EQ(lines.value(lines.size() - 1), QStringLiteral("done"));
        for (const QString& line : lines.mid(0, lines.size() - 1)) {
            const QString outcome = line.section(u' ', 0, 0);
            const std::int32_t code = line.section(u' ', 1, 1).toInt();
            if (outcome == u"posted") {
                EXPECT_FALSE(expected.value(code)) << "posted twice: " << code;
                expected[code] = 1;
                ++out.posted;
            } else if (outcome == u"duplicate") {
                EXPECT_TRUE(expected.value(code)) << "a duplicate of a code never stored: " << code;
                ++out.duplicates;
            } else if (outcome == u"refused") {
                // A busy wait that ran out: the operator is told, and nothing is stored.
                EXPECT_TRUE(SaysLocked(line.section(u' ', 2))) << line.toStdString();
                expected.insert(code, expected.value(code));
                ++out.lockRefusals;
            } else {
                ADD_FAILURE() << "unexpected line: " << line.toStdString();
            }
        }
    }
    // Each operator told one outcome for every first registration and every repeat.
    EXPECT_EQ(out.posted + out.duplicates + out.lockRefusals,
              Operators * (registrations + registrations / 8));

    EXPECT_EQ(
        TableFixture::Query(QStringLiteral("stdata.db"), QStringLiteral("PRAGMA integrity_check")),
        (QList<QList<Value>>{{Value(u"ok")}}));
    QHash<std::int32_t, int> stored;
    std::int32_t lastOperator = 0;
    db::TTable table(QStringLiteral("Table1"), QStringLiteral("stdata.db"));
    data::Scan(table, [&] {
        const QList<Value> row{table.FieldValue(u"code"), table.FieldValue(u"fname"),
                               table.FieldValue(u"lname"), table.FieldValue(u"entered"),
                               table.FieldValue(u"nidnumber")};
        EXPECT_TRUE(CrashRow::IsWhole(row)) << testing::PrintToString(row);
        const auto code = static_cast<std::int32_t>(row[0].Integer());
        ++stored[code];
        out.turns += lastOperator != 0 && code / 1000000 != lastOperator;
        lastOperator = code / 1000000;
    });
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        EXPECT_EQ(stored.value(it.key()), it.value()) << "code " << it.key();
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        EXPECT_TRUE(expected.contains(it.key())) << "stored but never registered: " << it.key();
    return out;
}

TEST(TwoOperators, EveryRegistrationIsStoredExactlyOnceOrRefusedWithTheLockMessage) {
    const struct {
        const char* pace;
        int registrations; // each, besides every eighth code registered twice
        int pauseUs;
        int leastTurns;
    } runs[] = {
        // As operators type: short pauses let the two take turns at the file, at least at the
        // halfway meeting.
        {"paced", 200, 1500, 2},
        // Flat out: one may hold the file so often that the other's wait runs out; that wait
        // must end in the lock message, never in a silent loss.
        {"flat out", 400, 0, 0},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.pace);
        testsupport::TempFolder folder;
        TableFixture::CreateDefaultTables();
        const Outcome out = RunOperators(run.registrations, run.pauseUs);
        EXPECT_GE(out.turns, run.leastTurns) << "the two did not work at the same time";
        std::printf("two operators, %s: %d rows stored, %d turns between them, %d repeats refused "
                    "as duplicates, %d busy waits ended in the lock message, rows lost 0\n",
                    run.pace, out.posted, out.turns, out.duplicates, out.lockRefusals);
    }
}

} // namespace
