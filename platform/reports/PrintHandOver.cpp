/*
 * Sends a PDF to a CUPS queue from a worker thread that the constructor starts, while the window
 * thread follows it in Wait. The worker connects, checks the printer, creates the job and streams
 * the file; phase_ and the byte counts tell Wait how far it is, and decision_ carries the answer
 * back. These are shared under mutex_, with changed_ signalling the turns. Once all bytes are
 * written the worker stops until a decision is made, by Wait or by the destructor. Wait joins the
 * thread, so it is called once.
 */
#include "reports/PrintHandOver.h"

#include "core/Exception.h"
#include "reports/ValueText.h"

#include <QFile>
#include <chrono>
#include <cups/cups.h>
#include <memory>

namespace reports {

namespace {

// How often the window thread gets to paint and to see its cancel while the job goes over.
constexpr auto kLook = std::chrono::milliseconds(40);
// Cancelling is looked at after each chunk, so this size also bounds how much more is written
// after a cancel: a 600 KiB file goes as 256, 256 and 88 KiB.
constexpr qint64 kChunk = qint64{256} * 1024;
constexpr int kConnectTimeoutMs = 30000;

struct HttpCloser {
    void operator()(http_t* http) const { httpClose(http); }
};
using Http = std::unique_ptr<http_t, HttpCloser>;
struct IppDeleter {
    void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};
using Ipp = std::unique_ptr<ipp_t, IppDeleter>;
// cupsFreeOptions needs the number of options with the array, so the deleter carries it.
struct OptionsDeleter {
    int count = 0;
    void operator()(cups_option_t* options) const { cupsFreeOptions(count, options); }
};

[[noreturn]] void Fail(const QString& text) {
    throw core::Exception(text, QStringLiteral("EReportError"));
}

[[noreturn]] void Unreachable(const QString& printer) {
    Fail(
        QStringLiteral(
            "سامانه‌ي چاپ در دسترس نيست؛ گزارش به چاپگر «%1» "
            "فرستاده نشد.")
            .arg(ValueText::Isolated(printer)));
}

[[noreturn]] void NotThere(const QString& printer) {
    Fail(QStringLiteral(
             "چاپگر «%1» در سامانه‌ي چاپ نيست؛ گزارش چاپ نشد.")
             .arg(ValueText::Isolated(printer)));
}

[[noreturn]] void Refusing(const QString& printer, const QString& reason) {
    const QString why =
        reason.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(ValueText::Isolated(reason));
    // Both texts go in through one arg call, so a "%2" inside a printer's name is not taken for a
    // placeholder.
    Fail(QStringLiteral(
             "چاپگر «%1» کار چاپي نمي‌پذيرد%2؛ گزارش چاپ "
             "نشد.")
             .arg(ValueText::Isolated(printer), why));
}

// The print system's last failure on this thread, in the operator's words where it has them.
[[noreturn]] void LastFailure(const QString& printer) {
    // The helpers called in these cases all throw, so no case runs into the next.
    switch (cupsLastError()) {
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
        Unreachable(printer);
    case IPP_STATUS_ERROR_NOT_FOUND:
        NotThere(printer);
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
        Refusing(printer, {});
    default:
        break;
    }
    QString reason = QString::fromUtf8(cupsLastErrorString()).trimmed();
    while (reason.endsWith(u'.')) {
        reason.chop(1); // the sentence has its own full stop
    }
    Fail(QStringLiteral("چاپگر «%1» گزارش را نپذيرفت: %2.")
             .arg(ValueText::Isolated(printer), ValueText::Isolated(reason)));
}

Http Connect() {
    // AF_UNSPEC allows IPv4 and IPv6 alike. The result is null when no connection is made within
    // the timeout, which callers test.
    return Http(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                             kConnectTimeoutMs, nullptr));
}

// Whether the printer is stopped (its jobs wait in the queue); raises when it is not there or
// takes no jobs.
bool Stopped(http_t* http, const QString& printer) {
    const QByteArray name = printer.toUtf8();
    char uri[HTTP_MAX_URI];
    // The library assembles the address so that special characters in the name are escaped: a
    // space becomes %20.
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(),
                     "/printers/%s", name.constData());
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    static const char* const wanted[] = {"printer-state", "printer-is-accepting-jobs",
                                         "printer-state-message"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  static_cast<int>(std::size(wanted)), nullptr, wanted);
    const Ipp response(cupsDoRequest(http, request, "/")); // the request goes with it
    // IPP_STATUS_OK_EVENTS_COMPLETE is the highest of the success codes, so successes with a
    // remark, such as ignored attributes, pass as well.
    if (!response || cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE) {
        LastFailure(printer);
    }
    ipp_attribute_t* accepting =
        ippFindAttribute(response.get(), "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
    // A printer that does not report this attribute counts as accepting; likewise one without a
    // state counts as not stopped.
    if (accepting != nullptr && ippGetBoolean(accepting, 0) == 0) {
        ipp_attribute_t* message =
            ippFindAttribute(response.get(), "printer-state-message", IPP_TAG_TEXT);
        Refusing(printer, message != nullptr
                              ? QString::fromUtf8(ippGetString(message, 0, nullptr)).trimmed()
                              : QString());
    }
    ipp_attribute_t* state = ippFindAttribute(response.get(), "printer-state", IPP_TAG_ENUM);
    return state != nullptr && ippGetInteger(state, 0) == IPP_PSTATE_STOPPED;
}

} // namespace

PrintHandOver::PrintHandOver(QString printer, QString pdf, QString title,
                             std::vector<Option> options)
    : printer_(std::move(printer)), pdf_(std::move(pdf)), title_(std::move(title)),
      options_(std::move(options)) {
    // Started in the body, when all other members are ready for the thread to use.
    worker_ = std::thread([this] { Work(); });
}

PrintHandOver::~PrintHandOver() {
    {
        const std::lock_guard lock(mutex_);
        // A decision already made stands; otherwise Cancel also frees a worker waiting in Stream,
        // without which the join would never return.
        if (decision_ == Decision::None) {
            decision_ = Decision::Cancel;
        }
    }
    changed_.notify_all();
    if (worker_.joinable()) {
        worker_.join();
    }
}

PrintHandOver::Outcome
PrintHandOver::Wait(const std::function<bool(qint64 sent, qint64 total)>& goOn) {
    std::unique_lock lock(mutex_);
    while (phase_ != Phase::Done) {
        // Wakes early when the worker is done or needs its decision, otherwise after kLook.
        // Testing decision_ too keeps the loop from spinning between the decision and Done.
        changed_.wait_for(lock, kLook, [this] {
            return phase_ == Phase::Done || (phase_ == Phase::Sent && decision_ == Decision::None);
        });
        if (phase_ == Phase::Done) {
            break;
        }
        // Once everything is sent, this look is the last before the job is let go.
        const bool sent = phase_ == Phase::Sent;
        const qint64 done = phase_ == Phase::Connecting ? -1 : sent_;
        const qint64 total = phase_ == Phase::Connecting ? -1 : total_;
        // The callback runs unlocked so that the worker can go on counting bytes and a slow
        // repaint does not hold it up.
        lock.unlock();
        const bool go = goOn(done, total);
        lock.lock();
        // Go needs a look that began in phase Sent. If the last chunk goes over during the
        // callback, sent is still false here and one more look follows; a refusal cancels in
        // either case.
        if (decision_ == Decision::None && (!go || sent)) {
            decision_ = go ? Decision::Go : Decision::Cancel;
            changed_.notify_all();
        }
    }
    lock.unlock();
    // After the join the worker can write nothing more, so error_ and outcome_ are read without
    // the lock.
    worker_.join();
    if (error_) {
        std::rethrow_exception(error_);
    }
    return outcome_;
}

void PrintHandOver::Work() {
    try {
        // An exception leaving a thread's function would end the program, so it is stored here and
        // rethrown by Wait on the window thread.
        Send();
    } catch (...) {
        const std::lock_guard lock(mutex_);
        error_ = std::current_exception();
        phase_ = Phase::Done;
        changed_.notify_all();
    }
}

bool PrintHandOver::Cancelled() {
    const std::lock_guard lock(mutex_);
    return decision_ == Decision::Cancel;
}

void PrintHandOver::Finish(Outcome outcome) {
    const std::lock_guard lock(mutex_);
    outcome_ = outcome;
    phase_ = Phase::Done;
    changed_.notify_all();
}

void PrintHandOver::Send() {
    const Http http = Connect();
    if (!http) {
        Unreachable(printer_);
    }
    // The printer and the file are checked before the job is created, so a failure in either
    // leaves nothing in the queue.
    const bool stopped = Stopped(http.get(), printer_);
    QFile file(pdf_);
    if (!file.open(QIODevice::ReadOnly)) {
        Fail(QStringLiteral(
                 "پرونده‌ي کار چاپي را نمي‌توان خواند: %1.")
                 .arg(ValueText::Isolated(file.errorString())));
    }
    {
        const std::lock_guard lock(mutex_);
        total_ = file.size();
    }
    if (Cancelled()) {
        Finish(Outcome::Cancelled); // no job made
        return;
    }
    const int job = CreateJob(http.get());
    {
        const std::lock_guard lock(mutex_);
        phase_ = Phase::Sending;
    }
    // The job is in the queue from here on: whatever stops the hand-over cancels it there.
    const QByteArray name = printer_.toUtf8();
    // Uses a connection of its own, since the first may be in the middle of the document's
    // request.
    const auto cancel = [&] {
        if (const Http other = Connect()) {
            cupsCancelJob2(other.get(), name.constData(), job, 0);
        }
    };
    try {
        if (!Stream(http.get(), file, job)) {
            cancel();
            Finish(Outcome::Cancelled);
            return;
        }
    } catch (...) {
        // The failure's text is already in the exception, so the CUPS calls made here cannot
        // overwrite it.
        cancel();
        throw;
    }
    Finish(stopped ? Outcome::Held : Outcome::Queued);
}

int PrintHandOver::CreateJob(http_t* http) const {
    cups_option_t* list = nullptr;
    int count = 0;
    for (const auto& [name, value] : options_) {
        // The count comes from the call because a repeated name replaces the earlier value instead
        // of adding an entry.
        count = cupsAddOption(name.constData(), value.constData(), count, &list);
    }
    // Ownership is taken after the loop, as the array may move while it grows; it is then freed
    // even when LastFailure throws.
    const std::unique_ptr<cups_option_t, OptionsDeleter> held(list, OptionsDeleter{count});
    const int job = cupsCreateJob(http, printer_.toUtf8().constData(), title_.toUtf8().constData(),
                                  count, list);
    if (job == 0) {
        LastFailure(printer_);
    }
    return job;
}

bool PrintHandOver::Stream(http_t* http, QFile& file, int job) {
    const QByteArray name = printer_.toUtf8();
    // The final 1 marks this as the job's last document.
    if (cupsStartDocument(http, name.constData(), job, title_.toUtf8().constData(), CUPS_FORMAT_PDF,
                          1) != HTTP_STATUS_CONTINUE) {
        LastFailure(printer_);
    }
    for (QByteArray chunk = file.read(kChunk); !chunk.isEmpty(); chunk = file.read(kChunk)) {
        if (cupsWriteRequestData(http, chunk.constData(), static_cast<size_t>(chunk.size())) !=
            HTTP_STATUS_CONTINUE) {
            LastFailure(printer_);
        }
        {
            const std::lock_guard lock(mutex_);
            sent_ += chunk.size();
        }
        if (Cancelled()) {
            return false;
        }
    }
    {
        // The window thread's last look at its cancel before the job is let go.
        std::unique_lock lock(mutex_);
        phase_ = Phase::Sent;
        changed_.notify_all();
        // There is no timeout: the worker stays here, with the request still open, until Wait or
        // the destructor decides.
        changed_.wait(lock, [this] { return decision_ != Decision::None; });
    }
    if (Cancelled()) {
        return false;
    }
    // Ends the request and reads the server's answer, so a refusal of the whole document shows up
    // only here.
    cupsFinishDocument(http, name.constData());
    if (cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE) {
        LastFailure(printer_);
    }
    return true;
}

} // namespace reports
