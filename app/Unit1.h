#pragma once

#include "vcl/TButton.h"
#include "vcl/TForm.h"

class ListsToCome;

// The main window: a column of five commands.
class TForm1 : public vcl::TForm {
    Q_OBJECT

public:
    TForm1();

    vcl::TButton* Button1 = nullptr; // student registration
    vcl::TButton* Button2 = nullptr; // course registration
    vcl::TButton* Button3 = nullptr; // unit selection
    vcl::TButton* Button4 = nullptr; // exit
    vcl::TButton* Button5 = nullptr; // report

    void Button1Click(vcl::TObject* Sender);
    void Button2Click(vcl::TObject* Sender);
    void Button3Click(vcl::TObject* Sender);
    void Button4Click(vcl::TObject* Sender);
    void Button5Click(vcl::TObject* Sender);

private:
    // The lists of the unit selection and of the report window, while their tables' rows are
    // still being read; owned as children.
    ListsToCome* selectionLists_ = nullptr;
    ListsToCome* reportLists_ = nullptr;
};

extern TForm1* Form1;
