/*
 * Declares a window with boxes for a last name and a first name, four tables that it owns and
 * opens under its own names, and a report project with its table connection.
 */
#pragma once

#include "data/Tables.h"
#include "db/TTable.h"
#include "reports/TRvProject.h"
#include "reports/TRvTableConnection.h"
#include "vcl/TButton.h"
#include "vcl/TComboBox.h"
#include "vcl/TForm.h"
#include "vcl/TLabel.h"

#include <memory>

// The report window.
class TForm5 : public vcl::TForm {
    Q_OBJECT

public:
    TForm5();

    vcl::TLabel* Label2 = nullptr;
    vcl::TLabel* Label1 = nullptr;
    vcl::TComboBox* ComboBox1 = nullptr; // last name
    vcl::TComboBox* ComboBox2 = nullptr; // first name
    vcl::TButton* Button1 = nullptr;     // back
    vcl::TButton* Button2 = nullptr;     // confirm
    std::unique_ptr<db::TTable> Table1 =
        std::make_unique<db::TTable>("Table1", data::Tables::Student);
    std::unique_ptr<db::TTable> Table2 =
        std::make_unique<db::TTable>("Table2", data::Tables::Course);
    std::unique_ptr<db::TTable> Table3 =
        std::make_unique<db::TTable>("Table3", data::Tables::Selection);
    std::unique_ptr<db::TTable> Table4 =
        std::make_unique<db::TTable>("Table4", data::Tables::Report);
    // These two start null, unlike the tables above, so neither may be used before it is assigned.
    // Members are destroyed in reverse order: the connection first, then the project, then the
    // tables.
    std::unique_ptr<reports::TRvProject> RvProject1;
    std::unique_ptr<reports::TRvTableConnection> RvTableConnection1;

    void ComboBox1Change(vcl::TObject* Sender);
    void Button1Click(vcl::TObject* Sender);
    void Button2Click(vcl::TObject* Sender);
};

extern TForm5* Form5;
