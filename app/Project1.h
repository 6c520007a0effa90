#pragma once

#include "app/StartupOptions.h"

// The main sequence of the program: initialise the application object, create the five windows
// in order (each opening its tables), run until the main window closes, destroy everything.
// Returns the exit code: 0 when the main window closed, 1 after an error during start-up, which
// the fatal-error box has shown. Needs a QApplication made by the caller; may run several times
// in one process.
int RunProject1(const StartupOptions& options = {});
