/*
 * Sets up the program's global forms and selection for a benchmark, fills in a student, and fails
 * the run if a box appeared.
 */
#include "ProgramWindows.h"

#include "app/Unit1.h"
#include "catalogue/Unit2.h"
#include "catalogue/Unit3.h"
#include "report/Unit5.h"
#include "selection/Unit4.h"

namespace bench {

ProgramWindows::ProgramWindows() {
    // Comes before the forms are created, so that a box raised during their creation is recorded
    // too.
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

// Members are destroyed in reverse order, so application_ goes before the boxes_ it was given.
ProgramWindows::~ProgramWindows() = default;

void ProgramWindows::NoBoxes(benchmark::State& state) const {
    // Boxes from construction onwards count, not just the latest handler's; only the first text is
    // reported.
    if (!Boxes().isEmpty())
        state.SkipWithError(("a box was shown: " + Boxes().first()).toStdString().c_str());
}

// Needs a ProgramWindows constructed beforehand, since its constructor creates Form2.
void FillNewStudent(int code) {
    Form2->Show();
    Form2->Edit1->SetText(QString::number(code));
    Form2->Edit2->SetText(QStringLiteral("سارا"));
    Form2->Edit3->SetText(QStringLiteral("تازه وارد"));
    Form2->Edit4->SetText(QStringLiteral("1403"));
    Form2->Edit5->SetText(QStringLiteral("123456"));
}

} // namespace bench
