#pragma once

#include "data/Tables.h"
#include "db/TTable.h"
#include "vcl/TButton.h"
#include "vcl/TComboBox.h"
#include "vcl/TEdit.h"
#include "vcl/TForm.h"
#include "vcl/TLabel.h"
#include "vcl/TListBox.h"
#include "vcl/TSpeedButton.h"

#include <array>
#include <cstdint>
#include <memory>

// The unit selection window.
class TForm4 : public vcl::TForm {
    Q_OBJECT

public:
    TForm4();

    vcl::TSpeedButton* SpeedButton1 = nullptr; // add the course
    vcl::TLabel* Label1 = nullptr;
    vcl::TLabel* Label2 = nullptr;
    vcl::TLabel* Label3 = nullptr;
    vcl::TLabel* Label4 = nullptr;
    vcl::TButton* Button1 = nullptr;     // cancel
    vcl::TButton* Button2 = nullptr;     // confirm
    vcl::TComboBox* ComboBox1 = nullptr; // last name
    vcl::TComboBox* ComboBox2 = nullptr; // first name
    vcl::TComboBox* ComboBox3 = nullptr; // course name
    vcl::TEdit* Edit1 = nullptr;         // unit total
    vcl::TListBox* ListBox1 = nullptr;   // one line per chosen course
    std::unique_ptr<db::TTable> Table1 =
        std::make_unique<db::TTable>("Table1", data::Tables::Student);
    std::unique_ptr<db::TTable> Table2 =
        std::make_unique<db::TTable>("Table2", data::Tables::Course);
    std::unique_ptr<db::TTable> Table3 =
        std::make_unique<db::TTable>("Table3", data::Tables::Selection);

    void Button1Click(vcl::TObject* Sender);
    void SpeedButton1Click(vcl::TObject* Sender);
    void ComboBox1Change(vcl::TObject* Sender);
    void Button2Click(vcl::TObject* Sender);
    void ComboBox3Return(vcl::TObject* Sender);
};

extern TForm4* Form4;

// The course selection, kept for the whole run: the codes of the accepted courses in slots 1 to
// 12 (SelectedCodes[0] is slot 1; 0 marks an empty slot), how many slots are filled, and the
// outcome of the running add's duplicate test.
extern std::array<std::int32_t, 12> SelectedCodes;
extern std::int32_t SelectedCount;
extern std::int32_t DuplicateFound;
