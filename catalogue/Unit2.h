/*
 * Declares the student registration window: its controls, the table it writes to and the two click
 * handlers, which the constructor binds once the buttons exist.
 */
#pragma once

#include "data/Tables.h"
#include "db/TTable.h"
#include "vcl/TButton.h"
#include "vcl/TEdit.h"
#include "vcl/TForm.h"
#include "vcl/TLabel.h"

#include <memory>

// The student registration window.
class TForm2 : public vcl::TForm {
    Q_OBJECT

public:
    TForm2();

    vcl::TButton* Button1 = nullptr; // cancel
    vcl::TButton* Button2 = nullptr; // confirm
    // Owned by the window and made before the constructor's body runs, since that body ends by
    // opening it.
    std::unique_ptr<db::TTable> Table1 =
        std::make_unique<db::TTable>("Table1", data::Tables::Student);
    vcl::TLabel* Label1 = nullptr;
    vcl::TLabel* Label2 = nullptr;
    vcl::TLabel* Label3 = nullptr;
    vcl::TLabel* Label4 = nullptr;
    vcl::TLabel* Label5 = nullptr;
    vcl::TEdit* Edit1 = nullptr; // student number
    vcl::TEdit* Edit2 = nullptr; // first name
    vcl::TEdit* Edit3 = nullptr; // last name
    vcl::TEdit* Edit4 = nullptr; // year of entry
    vcl::TEdit* Edit5 = nullptr; // birth-certificate number

    void Button1Click(vcl::TObject* Sender);
    void Button2Click(vcl::TObject* Sender);
};

extern TForm2* Form2;
