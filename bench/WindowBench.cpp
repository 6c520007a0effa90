// The program's handlers on real windows (offscreen), over generated tables: what the operator
// waits for after a keystroke, a command or a confirm.

#include "BenchTables.h"
#include "ProgramWindows.h"
#include "app/Unit1.h"
#include "catalogue/Unit2.h"
#include "report/ReportRows.h"
#include "report/Unit5.h"
#include "selection/Unit4.h"

#include <QAbstractItemView>
#include <QTest>
#include <benchmark/benchmark.h>

namespace {

using bench::BenchTables;

int Rows(const benchmark::State& state) {
    return static_cast<int>(state.range(0));
}

// 2. The first names of one last name, loaded by the unit selection window's change handler.
void FirstNameReload(benchmark::State& state) {
    BenchTables::Shared(Rows(state));
    bench::ProgramWindows windows;
    Form4->Show();
    Form4->ComboBox1->SetText(BenchTables::LastName(2345));
    for (auto _ : state)
        Form4->ComboBox1Change(Form4->ComboBox1);
    state.counters["first_names"] = Form4->ComboBox2->ItemCount();
    windows.NoBoxes(state);
}

// A keystroke in the last-name box, its list loaded by the main window's command: the box's own
// completion, then the first-name reload. The text typed so far is one character short of a last
// name, and the key either completes to that name (found near the top of the list) or is a
// character that no name goes on with (the completion looks through the whole list).
void Keystroke(benchmark::State& state) {
    BenchTables::Shared(Rows(state));
    bench::ProgramWindows windows;
    Form1->Button3Click(Form1->Button3);
    const QString name = BenchTables::LastName(2345);
    const bool completes = state.range(1) == 1;
    const QString typedSoFar = name.chopped(1);
    const QString key = completes ? name.right(1) : QStringLiteral("#");
    for (auto _ : state) {
        state.PauseTiming();
        Form4->ComboBox1->SetText(typedSoFar);
        state.ResumeTiming();
        QTest::sendKeyEvent(QTest::Click, Form4->ComboBox1, Qt::Key_unknown, key, Qt::NoModifier);
    }
    if (Form4->ComboBox1->Text() != (completes ? name : typedSoFar + key))
        state.SkipWithError("the keystroke did not give the text expected");
    state.counters["first_names"] = Form4->ComboBox2->ItemCount();
    state.SetLabel(completes ? "completes to a name" : "completes to nothing");
    windows.NoBoxes(state);
}

// 3. A student registration confirmed: completeness, the duplicate scan, the append with its
// durable commit, the window's return.
void RegistrationConfirm(benchmark::State& state) {
    BenchTables::Shared(Rows(state));
    bench::ProgramWindows windows;
    static int code = 5'000'000; // a fresh code for every confirm of the whole run
    for (auto _ : state) {
        state.PauseTiming();
        bench::FillNewStudent(++code);
        state.ResumeTiming();
        Form2->Button2Click(Form2->Button2);
    }
    windows.NoBoxes(state);
}

// 4. A unit selection of twelve courses confirmed: the student resolved by name, twelve selection
// rows each appended and committed, the window emptied.
void SelectionConfirm(benchmark::State& state) {
    BenchTables::Shared(Rows(state));
    bench::ProgramWindows windows;
    Form1->Button3Click(Form1->Button3);
    for (auto _ : state) {
        state.PauseTiming();
        for (int slot = 0; slot < 12; ++slot)
            SelectedCodes[static_cast<std::size_t>(slot)] = 100 + slot;
        SelectedCount = 12;
        Form4->ComboBox1->SetText(BenchTables::LastName(2345));
        Form4->ComboBox2->SetText(BenchTables::FirstName(2345));
        state.ResumeTiming();
        Form4->Button2Click(Form4->Button2);
    }
    windows.NoBoxes(state);
}

// 4. The report rows of a student with twelve selection rows: the report table emptied, the
// student resolved, the selection table scanned, the course table scanned for each course and
// one report row appended and committed for each.
void ReportPreparation(benchmark::State& state) {
    const int rows = Rows(state);
    BenchTables::Shared(rows);
    bench::ProgramWindows windows;
    Form5->Show();
    // The last students have their twelve selection rows, and no later student bears their names.
    const int student = rows - 3;
    Form5->ComboBox1->SetText(BenchTables::LastName(student));
    Form5->ComboBox2->SetText(BenchTables::FirstName(student));
    ReportRows report(*Form5->Table1, *Form5->Table2, *Form5->Table3, *Form5->Table4);
    report.Prepare(*Form5->ComboBox1, *Form5->ComboBox2); // the earlier reports' rows go
    for (auto _ : state)
        report.Prepare(*Form5->ComboBox1, *Form5->ComboBox2);
    Form5->Table4->Open();
    state.counters["report_rows"] = static_cast<double>(Form5->Table4->RowCount());
    Form5->Table4->Close();
    windows.NoBoxes(state);
}

// 6. The main window's unit selection command: the window shown, its last-name list and its
// course list loaded, the unit total set.
void UnitSelectionCommand(benchmark::State& state) {
    BenchTables::Shared(Rows(state));
    bench::ProgramWindows windows;
    for (auto _ : state)
        Form1->Button3Click(Form1->Button3);
    state.counters["list_entries"] = Form4->ComboBox1->ItemCount() + Form4->ComboBox3->ItemCount();
    windows.NoBoxes(state);
}

// The last-name list opened the first time after the unit selection command (the popup shown and
// painted, then closed): the handler-level share of what the operator benchmark measures.
void LastNameListOpen(benchmark::State& state) {
    BenchTables::Shared(Rows(state));
    bench::ProgramWindows windows;
    for (auto _ : state) {
        state.PauseTiming();
        Form1->Button3Click(Form1->Button3);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        Form4->ComboBox1->showPopup();
        if (QWidget* popup = Form4->ComboBox1->view()->window())
            popup->repaint();
        state.PauseTiming();
        Form4->ComboBox1->hidePopup();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    windows.NoBoxes(state);
}

// The window layer's own share of the figures above, per row: an entry added to a combo box's
// list (the list loadings add one per row) and a combo box's text read (the first-name reload
// reads the last-name box once per row).
void ComboBoxAddItem(benchmark::State& state) {
    BenchTables::Shared(10'000); // the windows' tables; these figures do not read them
    bench::ProgramWindows windows;
    Form4->Show();
    QStringList names;
    for (int i = 0; i < Rows(state); ++i)
        names << BenchTables::LastName(i);
    for (auto _ : state) {
        state.PauseTiming();
        Form4->ComboBox3->Clear();
        state.ResumeTiming();
        for (const QString& name : names)
            Form4->ComboBox3->AddItem(name);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void ComboBoxText(benchmark::State& state) {
    BenchTables::Shared(10'000);
    bench::ProgramWindows windows;
    Form4->Show();
    Form4->ComboBox1->SetText(BenchTables::LastName(2345));
    for (auto _ : state)
        for (int i = 0; i < Rows(state); ++i)
            benchmark::DoNotOptimize(Form4->ComboBox1->Text().constData());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(ComboBoxAddItem)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(ComboBoxText)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(FirstNameReload)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Keystroke)
    ->ArgsProduct({{10'000, 100'000, 1'000'000}, {1, 0}})
    ->ArgNames({"rows", "completes"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(RegistrationConfirm)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(SelectionConfirm)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(ReportPreparation)->Arg(100'000)->Unit(benchmark::kMillisecond);
// A fixed count: the list opens in well under a millisecond, so the untimed command before each
// opening would make an adaptive count run for many minutes at 1M rows.
BENCHMARK(LastNameListOpen)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Iterations(50)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(UnitSelectionCommand)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond);
