/*
 * Fills a database with courses and students, runs four desk programs on it while a test takes the
 * server away, and compares what the desks said with the rows the server holds. The calls go in
 * one order: the constructor, Start, Finish, then Check on the logs Finish returned. A desk keeps
 * one index through all of them, and its kind is looked up by that index. The desks work through
 * `url_`, the login of a group member, while the checks read through `database_`.
 */
#include "FailoverOffice.h"

#include "db/server/DeskGroups.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <set>

namespace deskstest {
namespace {

using db::Value;

// Compared with the end of a box's line, so it has to match the desk's message character for
// character.
const QString CodeTaken = QStringLiteral("!! دانشجويي با اين کد قبلا ثبت شده است");
// PatroniFailoverTest.cpp searches for the same words in a literal of its own: change both
// together.
const QString Lacking = QStringLiteral("lacks rows that this desk stored");

// A line is sorted by its third word: "10003 5000 stored" becomes stored[10003] = 5000, anything
// else goes to `other` whole. value(2) gives an empty string for a shorter line, so parts[0] and
// parts[1] are read only where they exist.
DeskLog Read(bool registering, const QStringList& lines) {
    DeskLog log;
    log.registering = registering;
    for (const QString& line : lines) {
        const QStringList parts = line.split(u' ');
        if (parts.value(2) == u"stored")
            log.stored[parts[0].toInt()] = parts[1].toLongLong();
        else
            log.other << line;
    }
    return log;
}

// Expects a code and a count in each row. A code without rows is absent from the map, not zero, so
// callers test count() before at().
std::map<int, qint64> CountsBy(const testsupport::TestDatabase& database, const QString& sql) {
    std::map<int, qint64> counts;
    for (const auto& row : database.Query(sql))
        counts[static_cast<int>(row[0].Integer())] = row[1].Integer();
    return counts;
}

} // namespace

FailoverOffice::FailoverOffice(const QString& serverUrl, Work work)
    : work_(work), database_(std::make_unique<testsupport::TestDatabase>(serverUrl)) {
    database_->CreateDefaultTables();
    for (int c = 1; c <= Courses; ++c) {
        database_->Insert(QStringLiteral("bdata"),
                          {{Value(c), Value(QStringLiteral("Course %1").arg(c)), Value(3)}});
        // The same text as the course's name in bdata; the selecting desks get these names as
        // their last arguments.
        courses_ << QStringLiteral("Course %1").arg(c);
    }
    // The students the selecting desks choose for, two desks' worth.
    database_->Exec(QStringLiteral("INSERT INTO stdata (code, fname, lname, entered, nidnumber) "
                                   "SELECT i, 'First ' || i, 'Last ' || i, 1400, i FROM "
                                   "generate_series(%1, %2) i")
                        .arg(FirstSelected)
                        .arg(FirstSelected + 2 * work_.selections - 1));
    // Made after the tables, for a new member of the desks' group, so the desks don't work under
    // the login of `serverUrl`.
    url_ = database_->Url(database_->CreateMember(db::DeskGroups::Registering));
}

bool FailoverOffice::Start() {
    // With 120 registrations and 50 selections, the first pass gives codes 10000 to 10119 and 1 to
    // 50, the second 10120 to 10239 and 51 to 100.
    for (int d = 0; d < 2; ++d) {
        // Each registering desk's codes a range of its own: shared codes would be told taken.
        desks_.push_back(std::make_unique<Desk>(
            url_, QStringList{QStringLiteral("registrations"),
                              QString::number(FirstRegistered + d * work_.registrations),
                              QString::number(work_.registrations)}));
        registering_.push_back(true);
        desks_.push_back(std::make_unique<Desk>(
            url_, QStringList{QStringLiteral("selections"),
                              QString::number(FirstSelected + d * work_.selections),
                              QString::number(work_.selections)} +
                      courses_));
        registering_.push_back(false);
    }
    // No desk is let go before all are ready, so none gets ahead while another is still starting.
    for (const auto& desk : desks_)
        if (!desk->WaitReady())
            return false;
    for (const auto& desk : desks_)
        desk->Go();
    return true;
}

std::vector<DeskLog> FailoverOffice::Finish(std::chrono::milliseconds bound, bool mayBeEnded) {
    std::vector<DeskLog> logs;
    // The desks are waited for in turn, each with the full bound, so the bound does not limit the
    // whole call.
    for (std::size_t d = 0; d < desks_.size(); ++d) {
        QStringList said;
        const bool ended = desks_[d]->FinishWithin(bound, said);
        EXPECT_TRUE(ended || mayBeEnded) << "desk " << d << " still at work";
        logs.push_back(Read(registering_[d], said));
    }
    return logs;
}

std::vector<DeskFigures> FailoverOffice::Check(const std::vector<DeskLog>& logs,
                                               qint64 lost) const {
    // What the server holds: the rows of each student code, in one read of each table.
    const std::map<int, qint64> students =
        CountsBy(*database_, QStringLiteral("SELECT code, count(*) FROM stdata GROUP BY code"));
    const std::map<int, qint64> selections =
        CountsBy(*database_, QStringLiteral("SELECT stcode, count(*) FROM vahed GROUP BY stcode"));
    std::vector<DeskFigures> figures;
    for (std::size_t d = 0; d < logs.size(); ++d) {
        const DeskLog& log = logs[d];
        DeskFigures f;
        f.told = static_cast<int>(log.other.filter(Lacking).size());
        // A registration whose answer was lost with the primary, and whose row is on the new one,
        // is refused as taken when confirmed again: the operator is told the code is there, which
        // it is, once. Any other message would be a fault.
        std::set<int> toldTaken;
        for (const QString& line : log.other.filter(QStringLiteral(" box "))) {
            const int code = line.section(u' ', 0, 0).toInt();
            EXPECT_TRUE(
                log.registering && line.endsWith(CodeTaken) &&
                !log.other.filter(QStringLiteral("%1 ").arg(code)).filter(u" error ").isEmpty())
                << "desk " << d << ": " << line.toStdString();
            // Exactly one row: with none, the desk would have been refused for a student who isn't
            // there.
            EXPECT_EQ(students.count(code) ? students.at(code) : 0, 1) << line.toStdString();
            toldTaken.insert(code);
        }
        // Every other confirm ended stored: an error box is pressed again until it stores, unless
        // the desk was told to stop.
        const int count = log.registering ? work_.registrations : work_.selections;
        // A desk told that rows are lacking stops early, so its total may fall short. For any
        // other, say, 118 stored and 2 told taken make up the 120.
        if (f.told == 0) {
            EXPECT_EQ(static_cast<int>(log.stored.size() + toldTaken.size()), count)
                << "desk " << d << ":\n"
                << log.other.join(u'\n').toStdString();
        }
        for (const auto& [code, at] : log.stored) {
            ++f.acknowledged;
            // The map is ordered by code, not by time, so the smallest difference is sought: with
            // the loss at 1000, stores at 1400 and then 1250 give 400, then 250. A store in the
            // very millisecond of the loss counts as after it, at 0.
            if (at < lost)
                ++f.beforeLoss;
            else if (f.firstAfter < 0 || at - lost < f.firstAfter)
                f.firstAfter = at - lost;
            const auto& held = log.registering ? students : selections;
            const qint64 rows = held.count(code) ? held.at(code) : 0;
            f.missing += rows == 0 ? 1 : 0;
            // Never stored twice: one student row of a registered code, six rows of a selection.
            EXPECT_LE(rows, log.registering ? 1 : Courses) << "desk " << d << " code " << code;
        }
        std::printf("desk %zu (%s): %d confirms stored, %d before the loss, %d of them missing, "
                    "%zu boxes (%zu told taken, %d told the server lacks rows), first store "
                    "after the loss at +%lld ms\n",
                    d, log.registering ? "registering" : "selecting", f.acknowledged, f.beforeLoss,
                    f.missing, static_cast<std::size_t>(log.other.size()), toldTaken.size(), f.told,
                    static_cast<long long>(f.firstAfter));
        for (const QString& line : log.other)
            std::printf("  %s\n", line.toUtf8().constData());
        figures.push_back(f);
    }
    return figures;
}

// Counts each doubled code or pair once, however many copies it has. It also finds what Check's
// limit of six rows lets through: a student with one course twice and another absent still has six
// rows.
qint64 FailoverOffice::Doubled() const {
    return database_
        ->Query(QStringLiteral(
            "SELECT (SELECT count(*) FROM (SELECT code FROM stdata GROUP BY code HAVING count(*) > "
            "1) s) + (SELECT count(*) FROM (SELECT stcode, bcode FROM vahed GROUP BY stcode, bcode "
            "HAVING count(*) > 1) v)"))[0][0]
        .Integer();
}

} // namespace deskstest
