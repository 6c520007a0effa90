/*
 * The student registration window, which takes five texts and adds them as one row of the student
 * table. The constructor makes the controls, ties the two buttons to their handlers and opens the
 * table. Confirming checks the boxes, hands them to Registration and, once the row is stored,
 * clicks the cancel button, so that both ways out share one return to the main window. The same
 * window object serves one registration after another, which is why leaving it empties the boxes.
 */
#include "catalogue/Unit2.h"

#include "catalogue/Registration.h"
#include "data/Messages.h"
#include "vcl/TApplication.h"

// The constructor does not set this pointer; whoever makes the window has to, before other code
// reaches the window through it.
TForm2* Form2 = nullptr;

namespace {

// Asks the operator to complete the data. The course window has its own text, spaced differently,
// so the two are not equal as strings.
const QString IncompleteMessage = QStringLiteral("!!لطفا اطلاعات را کامل کنيد");

} // namespace

TForm2::TForm2()
    : vcl::TForm(vcl::TFormProps(QStringLiteral("Form2"))
                     .Caption(QStringLiteral("ثبت نام دانشجو"))
                     .Bounds(504, 196, 255, 243)) {
    using P = vcl::TControlProps;
    const vcl::TFont f15 = vcl::TFont::ArialBold(15);
    const vcl::TFont f16 = vcl::TFont::ArialBold(16);
    // clang-format off
    Button1 = new vcl::TButton(this, P("Button1").Caption(QStringLiteral("انصراف")).Bounds(8, 176, 60, 26).Font(f16).TabOrder(0));
    // The buttons hold tab positions 0 and 1 and the boxes 2 to 6, so the Tab key meets cancel and
    // confirm before the first box.
    Button2 = new vcl::TButton(this, P("Button2").Caption(QStringLiteral("تاييد")).Bounds(80, 176, 60, 26).Font(f16).TabOrder(1));
    Label1 = new vcl::TLabel(this, P("Label1").Caption(QStringLiteral(" شاره دانشجويي : ")).Bounds(141, 8, 94, 18).Font(f15));
    Label2 = new vcl::TLabel(this, P("Label2").Caption(QStringLiteral(" نام : ")).Bounds(139, 40, 29, 18).Font(f15));
    Label3 = new vcl::TLabel(this, P("Label3").Caption(QStringLiteral(" نام خانوادگي : ")).Bounds(140, 72, 79, 18).Font(f15));
    Label4 = new vcl::TLabel(this, P("Label4").Caption(QStringLiteral(" سال ورود : ")).Bounds(140, 104, 65, 18).Font(f15));
    Label5 = new vcl::TLabel(this, P("Label5").Caption(QStringLiteral(" شماره شناسنامه : ")).Bounds(145, 136, 96, 18).Font(f15));
    // The boxes stand 32 apart and are 26 high, which leaves 6 between them: the first ends at 34
    // and the next begins at 40. A box put in between moves everything below it, the buttons at
    // 176 included.
    Edit1 = new vcl::TEdit(this, P("Edit1").Bounds(8, 8, 121, 26).Font(f15).TabOrder(2));
    Edit2 = new vcl::TEdit(this, P("Edit2").Bounds(8, 40, 121, 26).Font(f15).TabOrder(3));
    Edit3 = new vcl::TEdit(this, P("Edit3").Bounds(8, 72, 121, 26).Font(f15).TabOrder(4));
    Edit4 = new vcl::TEdit(this, P("Edit4").Bounds(8, 104, 121, 26).Font(f15).TabOrder(5));
    Edit5 = new vcl::TEdit(this, P("Edit5").Bounds(8, 136, 121, 26).Font(f15).TabOrder(6));
    // clang-format on

    // Each label names the box beside it, for screen readers.
    Label1->SetFocusControl(Edit1);
    Label2->SetFocusControl(Edit2);
    Label3->SetFocusControl(Edit3);
    Label4->SetFocusControl(Edit4);
    Label5->SetFocusControl(Edit5);

    // The confirm handler also leaves through this button's click, so without this binding a
    // stored registration would not return to the main window.
    Button1->OnClick = vcl::Bind(this, &TForm2::Button1Click);
    Button2->OnClick = vcl::Bind(this, &TForm2::Button2Click);

    // The table opens once every control is made: a file that cannot be opened ends start-up
    // while this window is made, before any window is shown.
    Table1->Open();
}

void TForm2::Button1Click(vcl::TObject* /*Sender*/) {
    Close();
    vcl::Application->MainForm()->Show();
    Edit1->Clear();
    Edit2->Clear();
    Edit3->Clear();
    Edit4->Clear();
    Edit5->Clear();
}

void TForm2::Button2Click(vcl::TObject* /*Sender*/) {
    using catalogue::Registration;
    if (!Registration::Complete({Edit1, Edit2, Edit3, Edit4, Edit5})) {
        vcl::ShowMessage(IncompleteMessage);
        return;
    }
    // Edit1 is given twice: once as the code to look for, once as the text to store. The field
    // names have to match the columns of DefaultSchema::Student. When the code is taken, the
    // handler ends here with the boxes still filled, so the operator can change the code and
    // confirm again.
    if (!Registration::Register(*Table1, *Edit1, data::Messages::StudentCodeTaken,
                                {{QStringLiteral("code"), Edit1},
                                 {QStringLiteral("fname"), Edit2},
                                 {QStringLiteral("lname"), Edit3},
                                 {QStringLiteral("entered"), Edit4},
                                 {QStringLiteral("nidnumber"), Edit5}}))
        return;
    Button1->Click();
}
