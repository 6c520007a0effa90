#include "report/Unit5.h"

#include "core/Exception.h"
#include "data/StudentLookup.h"
#include "db/WriteTransaction.h"
#include "report/ReportRows.h"
#include "reports/ReportFolder.h"
#include "vcl/TApplication.h"

#include <QDir>

TForm5* Form5 = nullptr;

TForm5::TForm5()
    : vcl::TForm(vcl::TFormProps(QStringLiteral("Form5"))
                     .Caption(QStringLiteral("Form5"))
                     .Bounds(513, 217, 215, 164)) {
    using P = vcl::TControlProps;
    const vcl::TFont f16 = vcl::TFont::ArialBold(16);
    // clang-format off
    Label2 = new vcl::TLabel(this, P("Label2").Caption(QStringLiteral(" نام خانوادگي : ")).Bounds(120, 24, 83, 19).Font(f16));
    Label1 = new vcl::TLabel(this, P("Label1").Caption(QStringLiteral(" نام  : ")).Bounds(123, 49, 36, 19).Font(f16));
    ComboBox1 = new vcl::TComboBox(this, P("ComboBox1").Bounds(8, 16, 105, 27).Font(f16).TabOrder(0).ItemHeight(19));
    ComboBox2 = new vcl::TComboBox(this, P("ComboBox2").Bounds(8, 48, 105, 27).Font(f16).TabOrder(1).ItemHeight(19));
    Button1 = new vcl::TButton(this, P("Button1").Caption(QStringLiteral("بازگشت")).Bounds(8, 88, 50, 25).Font(f16).TabOrder(2));
    Button2 = new vcl::TButton(this, P("Button2").Caption(QStringLiteral("تاييد")).Bounds(80, 88, 50, 25).Font(f16).TabOrder(3));
    // clang-format on

    // Each label names the box beside it, for screen readers.
    Label2->SetFocusControl(ComboBox1);
    Label1->SetFocusControl(ComboBox2);

    ComboBox1->OnChange = vcl::Bind(this, &TForm5::ComboBox1Change);
    Button1->OnClick = vcl::Bind(this, &TForm5::Button1Click);
    Button2->OnClick = vcl::Bind(this, &TForm5::Button2Click);

    // The report components: the project file is named here and read at the first report run;
    // the connection serves the report table under its own name from now on.
    RvProject1 = std::make_unique<reports::TRvProject>(QStringLiteral("RvProject1"));
    RvProject1->SetProjectFile(reports::ReportFolder::DefaultProject());
    RvTableConnection1 = std::make_unique<reports::TRvTableConnection>(
        QStringLiteral("RvTableConnection1"), Table4.get());

    // The tables open once every control is made, in this order: the first file that cannot be
    // opened ends start-up while this window is made, before any window is shown.
    Table1->Open();
    Table2->Open();
    Table3->Open();
    Table4->Open();
}

void TForm5::ComboBox1Change(vcl::TObject* /*Sender*/) {
    const data::ListRead firstNames = data::StudentLookup::FirstNames(*Table1, ComboBox1->Text());
    ComboBox2->SetItems(firstNames.texts);
    firstNames.ThrowIfStopped();
}

void TForm5::Button1Click(vcl::TObject* /*Sender*/) {
    Close();
    vcl::Application->MainForm()->Show();
}

namespace {

// What a failed confirm leaves in the report table is kept. A write the engine has already rolled
// back (a full disk, an I/O error) has nothing left to keep, and the commit's own complaint about
// it must never stand in place of the error that stopped the confirm.
void KeepWhatStands(db::WriteTransaction& write) {
    try {
        write.Commit();
    } catch (const core::Exception&) {
        // The engine rolled the write back; the error on its way tells why.
    }
}

} // namespace

void TForm5::Button2Click(vcl::TObject* /*Sender*/) {
    const bool named = !ComboBox1->Text().isEmpty() && !ComboBox2->Text().isEmpty();
    if (!named)
        // The report still runs, over whatever the report table holds.
        vcl::ShowMessage(QStringLiteral("! لطفا اطلاعات را کامل کنيد"));
    bool known = true;
    {
        // Desks share the report table: each keeps it to itself from the emptying until the
        // report has read its rows, and no longer (not while the operator chooses the output).
        // What a failure leaves is kept, as without the write.
        db::WriteTransaction reportTable(*Table4);
        try {
            if (named)
                known =
                    ReportRows(*Table1, *Table2, *Table3, *Table4).Prepare(*ComboBox1, *ComboBox2);
            if (known) {
                RvProject1->Open();
                RvProject1->Execute([&reportTable] { reportTable.Commit(); });
            }
        } catch (...) {
            KeepWhatStands(reportTable);
            throw;
        }
    }
    // A blank sheet for a student that no row names would pass for a report: the window says so,
    // as the unit selection window does, and stays open for the names to be put right.
    if (!known) {
        vcl::ShowMessage(QStringLiteral("! دانشجويي با اين نام و نام خانوادگي پيدا نشد"));
        return;
    }
    Button1->Click();
}
