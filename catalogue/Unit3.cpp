/*
 * The course registration window, which adds a code, a name and a number of units as one row of
 * the course table. It works as the student window does, with three boxes: the constructor builds
 * and wires the controls, and the scan and the append are left to Registration. Cancel and a
 * successful confirm end in the same handler, which brings back the main window and empties the
 * boxes for the next course.
 */
#include "catalogue/Unit3.h"

#include "catalogue/Registration.h"
#include "data/Messages.h"
#include "vcl/TApplication.h"

// Not set by the constructor, so it stays null until the code that makes the window assigns it.
TForm3* Form3 = nullptr;

namespace {

const QString IncompleteMessage = QStringLiteral("!! لطفااطلاعات را کامل کنيد");

} // namespace

TForm3::TForm3()
    : vcl::TForm(vcl::TFormProps(QStringLiteral("Form3"))
                     .Caption(QStringLiteral("ثبت درس"))
                     .Bounds(486, 190, 223, 186)) {
    using P = vcl::TControlProps;
    const vcl::TFont f16 = vcl::TFont::ArialBold(16);
    // clang-format off
    Label1 = new vcl::TLabel(this, P("Label1").Caption(QStringLiteral(" کد : ")).Bounds(140, 8, 29, 19).Font(f16));
    Label2 = new vcl::TLabel(this, P("Label2").Caption(QStringLiteral(" نام درس : ")).Bounds(139, 40, 62, 19).Font(f16));
    Label3 = new vcl::TLabel(this, P("Label3").Caption(QStringLiteral(" تعداد واحد : ")).Bounds(139, 72, 70, 19).Font(f16));
    // Here the boxes come first in the tab order, 0 to 2, and the buttons after them, unlike in
    // the student window.
    Edit1 = new vcl::TEdit(this, P("Edit1").Bounds(16, 8, 121, 27).Font(f16).TabOrder(0));
    Edit2 = new vcl::TEdit(this, P("Edit2").Bounds(16, 40, 121, 27).Font(f16).TabOrder(1));
    Edit3 = new vcl::TEdit(this, P("Edit3").Bounds(16, 72, 121, 27).Font(f16).TabOrder(2));
    Button1 = new vcl::TButton(this, P("Button1").Caption(QStringLiteral("انصراف")).Bounds(16, 112, 50, 26).Font(f16).TabOrder(3));
    Button2 = new vcl::TButton(this, P("Button2").Caption(QStringLiteral("تاييد")).Bounds(80, 112, 50, 26).Font(f16).TabOrder(4));
    // clang-format on

    // Each label names the box beside it, for screen readers.
    Label1->SetFocusControl(Edit1);
    Label2->SetFocusControl(Edit2);
    Label3->SetFocusControl(Edit3);

    // Needed by confirm as well, which returns to the main window by clicking this button.
    Button1->OnClick = vcl::Bind(this, &TForm3::Button1Click);
    Button2->OnClick = vcl::Bind(this, &TForm3::Button2Click);

    // The table opens once every control is made: a file that cannot be opened ends start-up
    // while this window is made, before any window is shown.
    Table1->Open();
}

void TForm3::Button1Click(vcl::TObject* /*Sender*/) {
    Close();
    vcl::Application->MainForm()->Show();
    Edit1->Clear();
    Edit2->Clear();
    Edit3->Clear();
}

void TForm3::Button2Click(vcl::TObject* /*Sender*/) {
    using catalogue::Registration;
    // This has to come before Register, which does not look for empty boxes itself.
    if (!Registration::Complete({Edit1, Edit2, Edit3})) {
        vcl::ShowMessage(IncompleteMessage);
        return;
    }
    // "vahed" is here the course table's column for the units; DefaultSchema gives the selection
    // table the same name. A taken code or an error leaves the window open with its texts kept.
    if (!Registration::Register(*Table1, *Edit1, data::Messages::CourseCodeTaken,
                                {{QStringLiteral("code"), Edit1},
                                 {QStringLiteral("name"), Edit2},
                                 {QStringLiteral("vahed"), Edit3}}))
        return;
    // Reached once the row is committed, so emptying the boxes loses nothing that was typed.
    Button1->Click();
}
