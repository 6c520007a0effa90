#pragma once

#include <QByteArray>
#include <QString>
#include <condition_variable>
#include <cups/http.h>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

class QFile;

namespace reports {

// Hands a whole PDF file to the print system as one job, on a thread of its own, so that the
// window thread goes on painting and seeing its cancel button while a big job goes over. The job
// is made in the queue first and its document sent after; it is let go to the printer only once
// the window thread has had a last look at its cancel, so a cancel at any time before leaves no
// sheet: before the job is made no job is made, after it the job is cancelled in its queue.
class PrintHandOver {
public:
    enum class Outcome {
        Cancelled,
        Queued, // on its way to the printer
        Held,   // in the queue of a paused printer, waiting till someone starts it again
    };
    using Option = std::pair<QByteArray, QByteArray>; // an IPP job attribute and its value

    PrintHandOver(QString printer, QString pdf, QString title, std::vector<Option> options);
    // A hand-over still going is cancelled, and the thread waited for.
    ~PrintHandOver();
    PrintHandOver(const PrintHandOver&) = delete;
    PrintHandOver& operator=(const PrintHandOver&) = delete;

    // Waits for the hand-over on the window thread, asking every little while, with the bytes
    // sent and the bytes in all, whether to go on; false cancels it. The bytes are -1 while the
    // print system is being reached, before the job is in its queue. Raises core::Exception with
    // the print system's failure in the operator's words.
    Outcome Wait(const std::function<bool(qint64 sent, qint64 total)>& goOn);

private:
    enum class Phase { Connecting, Sending, Sent, Done };
    enum class Decision { None, Go, Cancel };

    void Work();
    void Send();
    // The job's number in its queue; raises when the queue takes no job.
    int CreateJob(http_t* http) const;
    // Sends the document and lets the job go; false when cancelled first. Raises on a failure.
    bool Stream(http_t* http, QFile& file, int job);
    bool Cancelled();
    void Finish(Outcome outcome);

    const QString printer_;
    const QString pdf_;
    const QString title_;
    const std::vector<Option> options_;

    std::mutex mutex_;
    std::condition_variable changed_;
    Phase phase_ = Phase::Connecting;
    Decision decision_ = Decision::None;
    qint64 sent_ = 0;
    qint64 total_ = 0;
    Outcome outcome_ = Outcome::Cancelled;
    std::exception_ptr error_;
    std::thread worker_;
};

} // namespace reports
