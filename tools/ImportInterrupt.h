#pragma once

#include <csignal>

// While it lives, an interrupt (Ctrl-C) or a termination request does not end the import at
// once: it is noted, and the import stops at its next row like any other failure, so that the
// files of the run are removed rather than left half written.
class ImportInterrupt {
public:
    ImportInterrupt();
    ~ImportInterrupt();
    ImportInterrupt(const ImportInterrupt&) = delete;
    ImportInterrupt& operator=(const ImportInterrupt&) = delete;

    // Raises the import's error when an interrupt has come.
    static void Check();

private:
    struct sigaction previousInterrupt_{};
    struct sigaction previousTerminate_{};
};
