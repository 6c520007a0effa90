#pragma once

#include "Desk.h"
#include "support/TestServer.h"

#include <QString>
#include <QStringList>
#include <chrono>
#include <map>
#include <memory>
#include <vector>

namespace deskstest {

// What one desk said in a round: the codes it was told were stored, at what wall-clock time.
struct DeskLog {
    bool registering = false;
    std::map<int, qint64> stored;
    QStringList other; // error boxes and messages, each "CODE MS TEXT"
};

// What the server held of one desk's confirms after a round.
struct DeskFigures {
    int acknowledged = 0;   // confirms the desk was told were stored
    int beforeLoss = 0;     // of them, before the server was lost
    int missing = 0;        // acknowledged, and not on the server
    int told = 0;           // boxes saying the server lacks rows this desk stored
    qint64 firstAfter = -1; // the first stored confirm after the loss, in ms after it
};

// An office at work during a failover: the four tables on the servers' URL, with six courses and
// the students that the selecting desks choose for, and four desks as whole programs (two
// registering, two selecting six courses for each student) on a login of the desks' group.
class FailoverOffice {
public:
    static constexpr int Courses = 6;
    static constexpr int FirstSelected = 1;
    // Above the selected students of any round's work.
    static constexpr int FirstRegistered = 10000;
    // A desk's confirms in a round: registrations of a registering desk, selections of a
    // selecting one.
    struct Work {
        int registrations = 120;
        int selections = 50;
    };

    // serverUrl: a superuser's URL of the database "postgres" on the servers.
    FailoverOffice(const QString& serverUrl, Work work);

    const testsupport::TestDatabase& Database() const { return *database_; }
    const QString& DeskUrl() const { return url_; }
    const Work& Confirms() const { return work_; }

    // Starts the desks, waits until each is ready and lets them go; false when one never was.
    bool Start();
    // Waits for every desk to end and reads what each said; a desk still at work after the bound
    // is ended, which fails the test unless `mayBeEnded`.
    std::vector<DeskLog> Finish(std::chrono::milliseconds bound, bool mayBeEnded = false);
    // Checks each desk's confirms against what the server holds: every box is one the operator
    // may meet in a failover, no confirm is stored twice, and every confirm of a desk that was not
    // told to stop ended stored. Prints a line a desk; `lost` is the wall-clock time of the loss.
    std::vector<DeskFigures> Check(const std::vector<DeskLog>& logs, qint64 lost) const;
    // Student codes with more than one row, and selections of a course stored twice.
    qint64 Doubled() const;

private:
    Work work_;
    std::unique_ptr<testsupport::TestDatabase> database_;
    QStringList courses_;
    QString url_;
    std::vector<std::unique_ptr<Desk>> desks_;
    std::vector<bool> registering_;
};

} // namespace deskstest
