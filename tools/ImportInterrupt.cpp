/*
 * Turns SIGINT and SIGTERM into a flag that Check() raises as an exception, and puts the earlier
 * handlers back on destruction.
 */
#include "ImportInterrupt.h"

#include "core/Exception.h"

namespace {

volatile std::sig_atomic_t interrupted = 0;

extern "C" void NoteInterrupt(int) {
    interrupted = 1;
}

} // namespace

ImportInterrupt::ImportInterrupt() {
    // Cleared before the handlers go in, so a signal that arrives right after them is not wiped
    // out.
    interrupted = 0;
    struct sigaction note{};
    note.sa_handler = NoteInterrupt;
    sigemptyset(&note.sa_mask);
    sigaction(SIGINT, &note, &previousInterrupt_);
    sigaction(SIGTERM, &note, &previousTerminate_);
}

ImportInterrupt::~ImportInterrupt() {
    sigaction(SIGINT, &previousInterrupt_, nullptr);
    sigaction(SIGTERM, &previousTerminate_, nullptr);
}

void ImportInterrupt::Check() {
    if (interrupted != 0)
        throw core::Exception(
            QStringLiteral("the import was interrupted; none of its new tables was kept"),
            QStringLiteral("EImportError"));
}
