#include "ProgramWindows.h"

#include "app/Unit1.h"
#include "catalogue/Unit2.h"
#include "catalogue/Unit3.h"
#include "report/Unit5.h"
#include "selection/Unit4.h"

namespace bench {

ProgramWindows::ProgramWindows() {
    application_.UseDialogs(boxes_);
    application_.SetExeName(QStringLiteral("/opt/unit/Project1"));
    application_.Initialize();
    application_.CreateForm(Form1);
    application_.CreateForm(Form2);
    application_.CreateForm(Form3);
    application_.CreateForm(Form4);
    application_.CreateForm(Form5);
    Form1->Show();
    // The selection lives for the run of the program; each set of windows starts a fresh one.
    SelectedCodes.fill(0);
    SelectedCount = 0;
    DuplicateFound = 0;
}

ProgramWindows::~ProgramWindows() = default;

} // namespace bench
