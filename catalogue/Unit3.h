/*
 * Declares the course registration window, which keeps its own table on the course file beside the
 * boxes whose texts become a new row.
 */
#pragma once

#include "data/Tables.h"
#include "db/TTable.h"
#include "vcl/TButton.h"
#include "vcl/TEdit.h"
#include "vcl/TForm.h"
#include "vcl/TLabel.h"

#include <memory>

// The course registration window.
class TForm3 : public vcl::TForm {
    Q_OBJECT

public:
    TForm3();

    // Lives as long as the window; the default initializer makes it before the constructor's body,
    // which needs it for Open.
    std::unique_ptr<db::TTable> Table1 =
        std::make_unique<db::TTable>("Table1", data::Tables::Course);
    vcl::TLabel* Label1 = nullptr;
    vcl::TLabel* Label2 = nullptr;
    vcl::TLabel* Label3 = nullptr;
    vcl::TEdit* Edit1 = nullptr;     // course code
    vcl::TEdit* Edit2 = nullptr;     // course name
    vcl::TEdit* Edit3 = nullptr;     // units
    vcl::TButton* Button1 = nullptr; // cancel
    vcl::TButton* Button2 = nullptr; // confirm

    void Button1Click(vcl::TObject* Sender);
    void Button2Click(vcl::TObject* Sender);
};

extern TForm3* Form3;
