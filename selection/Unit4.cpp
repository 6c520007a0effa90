#include "selection/Unit4.h"

#include "core/IntegerText.h"
#include "data/Scan.h"
#include "data/StudentLookup.h"
#include "data/Variants.h"
#include "db/WriteTransaction.h"
#include "vcl/TApplication.h"

TForm4* Form4 = nullptr;

std::array<std::int32_t, 12> SelectedCodes{};
std::int32_t SelectedCount = 0;
std::int32_t DuplicateFound = 0;

namespace {

const QString AlreadyChosen = QStringLiteral("! اين درس انتخاب شدده است");
const QString OverTheCeiling = QStringLiteral("بيشتر از حد نصاب است");
const QString SelectionFull = QStringLiteral("! بيش از 12 درس نمي توان انتخاب کرد");
const QString NoSuchCourse = QStringLiteral("!چنين درسي در بانک دروس وجود ندارد");
const QString NameMissing = QStringLiteral("لطفا نام و نام خانوادگي دانشجو را انتخواب کنيد");
const QString NoSuchStudent = QStringLiteral("! دانشجويي با اين نام و نام خانوادگي پيدا نشد");

constexpr std::int64_t MaxUnits = 20;

// A chosen course as the list shows it: its stored name, twelve spaces, its own units.
QString ListLine(const QString& name, std::int32_t units) {
    return name + QString(12, u' ') + QString::number(units) + QStringLiteral("    واحد");
}

// One row of the selection table, with an open, append, post and close of its own.
void StoreSelectionRow(db::TTable& selection, std::int32_t student, std::int32_t course) {
    selection.Open();
    selection.Append();
    selection.SetFieldValue(u"stcode", db::Value(student));
    selection.SetFieldValue(u"bcode", db::Value(course));
    selection.Post();
    selection.Close();
}

} // namespace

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

    // Each label names the box beside it, for screen readers.
    Label2->SetFocusControl(ComboBox1);
    Label3->SetFocusControl(ComboBox2);
    Label4->SetFocusControl(ComboBox3);
    Label1->SetFocusControl(Edit1);
    // The list has no label; its name says what it holds.
    ListBox1->setAccessibleName(QStringLiteral("درسهاي انتخاب شده"));

    Button1->OnClick = vcl::Bind(this, &TForm4::Button1Click);
    SpeedButton1->OnClick = vcl::Bind(this, &TForm4::SpeedButton1Click);
    ComboBox1->OnChange = vcl::Bind(this, &TForm4::ComboBox1Change);
    Button2->OnClick = vcl::Bind(this, &TForm4::Button2Click);
    // The add button takes no focus: Enter in the course box is the keyboard's way to it.
    ComboBox3->OnReturn = vcl::Bind(this, &TForm4::ComboBox3Return);

    // The tables open once every control is made, in this order: the first file that cannot be
    // opened ends start-up while this window is made, before any window is shown.
    Table1->Open();
    Table2->Open();
    Table3->Open();
}

void TForm4::Button1Click(vcl::TObject* /*Sender*/) {
    Close();
    vcl::Application->MainForm()->Show();
    ComboBox1->Clear();
    ComboBox2->Clear();
    ComboBox3->Clear();
    ListBox1->Clear();
    Edit1->SetText(QString());
    SelectedCodes.fill(0);
    SelectedCount = 0;
}

void TForm4::SpeedButton1Click(vcl::TObject* /*Sender*/) {
    bool matched = false;
    DuplicateFound = 0; // once per add: a refusal as already chosen holds for every later row
    data::Walk(*Table2, [&] {
        if (!data::NameEquals(Table2->FieldValue(u"name"), ComboBox3->Text()))
            return;
        matched = true;
        const std::int32_t units =
            data::VarToInt(Table2->FieldValue(u"vahed"), {u"vahed", *Table2});
        // Empty slots hold 0 too, so a course of code 0 always counts as chosen.
        for (const std::int32_t chosen : SelectedCodes)
            if (data::VarEquals(Table2->FieldValue(u"code"), chosen, {u"code", *Table2}))
                DuplicateFound = 1;
        if (DuplicateFound == 1) {
            vcl::ShowMessage(AlreadyChosen);
            return;
        }
        // Summed wide, so that no total typed by hand can wrap around past the ceiling.
        const std::int64_t newTotal =
            std::int64_t{units} + core::IntegerText::StrToInt(Edit1->Text());
        if (newTotal > MaxUnits) {
            vcl::ShowMessage(OverTheCeiling);
            return;
        }
        if (SelectedCount == static_cast<std::int32_t>(SelectedCodes.size())) {
            vcl::ShowMessage(SelectionFull);
            return;
        }
        ++SelectedCount;
        SelectedCodes[static_cast<std::size_t>(SelectedCount - 1)] =
            data::VarToInt(Table2->FieldValue(u"code"), {u"code", *Table2});
        Edit1->SetText(QString::number(newTotal));
        ListBox1->AddItem(ListLine(data::VarToStr(Table2->FieldValue(u"name")), units));
    });
    Table2->Close();
    if (!matched)
        vcl::ShowMessage(NoSuchCourse);
}

void TForm4::ComboBox1Change(vcl::TObject* /*Sender*/) {
    const data::ListRead firstNames = data::StudentLookup::FirstNames(*Table1, ComboBox1->Text());
    ComboBox2->SetItems(firstNames.texts);
    firstNames.ThrowIfStopped();
}

void TForm4::Button2Click(vcl::TObject* /*Sender*/) {
    if (ComboBox1->Text().isEmpty() || ComboBox2->Text().isEmpty()) {
        vcl::ShowMessage(NameMissing);
        return;
    }
    const std::optional<std::int32_t> student =
        data::StudentLookup::ResolveCode(*Table1, ComboBox1->Text(), ComboBox2->Text());
    // Storing under code 0 would give the operator's work to nobody: keep it for a correction.
    if (!student) {
        vcl::ShowMessage(NoSuchStudent);
        return;
    }
    // The rows of one confirm are stored all together or none: a fault part way leaves none of
    // them, and the selection stays in the window for the same confirm to store it whole.
    db::WriteTransaction write(*Table3);
    for (const std::int32_t course : SelectedCodes)
        if (course > 0)
            StoreSelectionRow(*Table3, *student, course);
    write.Commit();
    Button1->Click();
}

void TForm4::ComboBox3Return(vcl::TObject* /*Sender*/) {
    SpeedButton1->Click();
}
