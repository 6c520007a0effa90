#include "selection/Unit4.h"

TForm4* Form4 = nullptr;

std::array<std::int32_t, 12> SelectedCodes{};
std::int32_t SelectedCount = 0;
std::int32_t DuplicateFound = 0;

TForm4::TForm4()
    : vcl::TForm(vcl::TFormProps(QStringLiteral("Form4"))
                     .Caption(QStringLiteral("انتخواب واحد"))
                     .Bounds(440, 142, 309, 434)) {
    using P = vcl::TControlProps;
    const vcl::TFont f16 = vcl::TFont::ArialBold(16);
    // clang-format off
    SpeedButton1 = new vcl::TSpeedButton(this, P("SpeedButton1").Caption(QStringLiteral("ورود")).Bounds(8, 328, 65, 25));
    Label1 = new vcl::TLabel(this, P("Label1").Caption(QStringLiteral("  تعداد واحد : ")).Bounds(148, 296, 74, 19).Font(f16));
    Label2 = new vcl::TLabel(this, P("Label2").Caption(QStringLiteral(" نام خانوادگي : ")).Bounds(173, 8, 83, 19).Font(f16));
    Label3 = new vcl::TLabel(this, P("Label3").Caption(QStringLiteral("  نام : ")).Bounds(174, 48, 36, 19).Font(f16));
    Label4 = new vcl::TLabel(this, P("Label4").Caption(QStringLiteral(" درس : ")).Bounds(247, 328, 44, 19).Font(f16));
    Button1 = new vcl::TButton(this, P("Button1").Caption(QStringLiteral("انصراف")).Bounds(32, 368, 60, 25).Font(f16).TabOrder(0));
    Button2 = new vcl::TButton(this, P("Button2").Caption(QStringLiteral("تاييد")).Bounds(104, 368, 60, 25).Font(f16).TabOrder(1));
    ComboBox1 = new vcl::TComboBox(this, P("ComboBox1").Bounds(8, 8, 161, 27).Font(f16).TabOrder(2).ItemHeight(19));
    ComboBox2 = new vcl::TComboBox(this, P("ComboBox2").Bounds(8, 40, 161, 27).Font(f16).TabOrder(3).ItemHeight(19));
    ComboBox3 = new vcl::TComboBox(this, P("ComboBox3").Bounds(80, 328, 161, 27).Font(f16).TabOrder(4).ItemHeight(19));
    Edit1 = new vcl::TEdit(this, P("Edit1").Bounds(105, 294, 41, 27).Font(f16).TabOrder(5));
    ListBox1 = new vcl::TListBox(this, P("ListBox1").Bounds(8, 72, 217, 217).Font(f16).TabOrder(6).ItemHeight(19));
    // clang-format on

    Button1->OnClick = vcl::Bind(this, &TForm4::Button1Click);
    SpeedButton1->OnClick = vcl::Bind(this, &TForm4::SpeedButton1Click);
    ComboBox1->OnChange = vcl::Bind(this, &TForm4::ComboBox1Change);
    Button2->OnClick = vcl::Bind(this, &TForm4::Button2Click);

    // Active in the description: opened once every control is made, in the listed order.
    Table1->Open();
    Table2->Open();
    Table3->Open();
}

void TForm4::Button1Click(vcl::TObject* /*Sender*/) {}

void TForm4::SpeedButton1Click(vcl::TObject* /*Sender*/) {}

void TForm4::ComboBox1Change(vcl::TObject* /*Sender*/) {}

void TForm4::Button2Click(vcl::TObject* /*Sender*/) {}
