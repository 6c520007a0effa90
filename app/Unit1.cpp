#include "app/Unit1.h"

#include "app/ListsToCome.h"
#include "catalogue/Unit2.h"
#include "catalogue/Unit3.h"
#include "data/StudentLookup.h"
#include "report/Unit5.h"
#include "selection/Unit4.h"

TForm1* Form1 = nullptr;

namespace {

// A box shows the list that was read, up to the row that stopped the reading, whose error then
// ends the command.
void ShowList(vcl::TComboBox& box, const data::ListRead& list) {
    // The items are set before the error is raised, otherwise the rows read so far would not be
    // seen.
    box.SetItems(list.texts);
    list.ThrowIfStopped();
}

// The unit selection window's lists: the last names, then the courses.
void ShowSelectionLists() {
    ShowList(*Form4->ComboBox1, data::StudentLookup::LastNames(*Form4->Table1));
    ShowList(*Form4->ComboBox3, data::ReadList(*Form4->Table2, u"name"));
}

} // namespace

TForm1::TForm1()
    : vcl::TForm(vcl::TFormProps(QStringLiteral("Form1"))
                     .Caption(QStringLiteral("انتخواب واحد دانشجويان"))
                     .Bounds(488, 191, 342, 270)) {
    using P = vcl::TControlProps;
    const vcl::TFont f16 = vcl::TFont::ArialBold(16);
    // clang-format off
    Button1 = new vcl::TButton(this, P("Button1").Caption(QStringLiteral("ثبت نام")).Bounds(120, 8, 110, 26).Font(f16).TabOrder(0));
    Button2 = new vcl::TButton(this, P("Button2").Caption(QStringLiteral("ثبت درس")).Bounds(120, 40, 110, 26).Font(f16).TabOrder(1));
    Button3 = new vcl::TButton(this, P("Button3").Caption(QStringLiteral("واحد گيري")).Bounds(120, 72, 110, 26).Font(f16).TabOrder(2));
    Button4 = new vcl::TButton(this, P("Button4").Caption(QStringLiteral("خروج")).Bounds(120, 136, 110, 26).Font(f16).TabOrder(3));
    Button5 = new vcl::TButton(this, P("Button5").Caption(QStringLiteral("گزارش واحد گيري")).Bounds(120, 104, 110, 26).Font(f16).TabOrder(4));
    // clang-format on

    Button1->OnClick = vcl::Bind(this, &TForm1::Button1Click);
    Button2->OnClick = vcl::Bind(this, &TForm1::Button2Click);
    Button3->OnClick = vcl::Bind(this, &TForm1::Button3Click);
    Button4->OnClick = vcl::Bind(this, &TForm1::Button4Click);
    Button5->OnClick = vcl::Bind(this, &TForm1::Button5Click);
    selectionLists_ = new ListsToCome(this);
    reportLists_ = new ListsToCome(this);
}

void TForm1::Button1Click(vcl::TObject* /*Sender*/) {
    Form2->Show();
}

void TForm1::Button2Click(vcl::TObject* /*Sender*/) {
    Form3->Show();
}

void TForm1::Button3Click(vcl::TObject* /*Sender*/) {
    Form4->Show();
    // While the rows are still being read the window is drawn first, its total already shown; a
    // list that fails leaves the total as it was, as it does when the lists are read at once.
    const bool arriving = Form4->Table1->RowsArriving() || Form4->Table2->RowsArriving();
    const QString total = Form4->Edit1->Text();
    if (arriving)
        Form4->Edit1->SetText(QStringLiteral("0"));
    selectionLists_->Show({Form4->Table1.get(), Form4->Table2.get()},
                          {Form4->ComboBox1, Form4->ComboBox3}, [arriving, total] {
                              try {
                                  ShowSelectionLists();
                              } catch (...) {
                                  if (arriving)
                                      Form4->Edit1->SetText(total);
                                  throw;
                              }
                              Form4->Edit1->SetText(QStringLiteral("0"));
                          });
}

void TForm1::Button4Click(vcl::TObject* /*Sender*/) {
    Close();
}

void TForm1::Button5Click(vcl::TObject* /*Sender*/) {
    Form5->Show();
    reportLists_->Show({Form5->Table1.get()}, {Form5->ComboBox1}, [] {
        ShowList(*Form5->ComboBox1, data::StudentLookup::LastNames(*Form5->Table1));
    });
}
