#pragma once

#include "vcl/DialogService.h"

#include <QString>
#include <functional>

namespace testsupport {

// One run of the whole program in-process: once its main window is up the scenario runs, then the
// exit button is pressed unless the scenario ended the program. Boxes go to the given service, or
// to the real boxes when there is none. The tables are the working folder's files, or those on the
// server at the database URL given, waited for as long as the timeout's seconds say. Returns the
// program's exit code.
int RunProgramScenario(vcl::DialogService* dialogs, const std::function<void()>& scenario,
                       const QString& database = {}, const QString& timeout = {});

} // namespace testsupport
