/*
 * Brings the program up over freshly filled tables and gives both registration windows one common
 * shape. The constructor fills the tables and makes the forms; Window then bundles one form's
 * boxes, buttons, table and expected texts, and Fill, Texts, Stored and Press work from that
 * bundle without asking which form it is. The bundle holds plain pointers into the global forms,
 * so it must not outlive them.
 */
#include "Desk.h"

#include "app/Unit1.h"
#include "catalogue/Unit2.h"
#include "catalogue/Unit3.h"
#include "support/TableFixture.h"

#include <QTest>

namespace cataloguetest {

using testsupport::TableFixture;

Desk::Desk(const Rows& students, const Rows& courses) {
    // The members are constructed before this body runs, so the folder is already there when the
    // tables are made, and the tables before the rows go in.
    TableFixture::CreateDefaultTables();
    TableFixture::Insert(QStringLiteral("stdata.db"), QStringLiteral("stdata"), students);
    TableFixture::Insert(QStringLiteral("bdata.db"), QStringLiteral("bdata"), courses);
    application.UseDialogs(boxes);
    application.SetExeName(QStringLiteral("/opt/unit/Project1"));
    application.Initialize();
    application.CreateForm(Form1);
    application.CreateForm(Form2);
    application.CreateForm(Form3);
    Form1->Show();
}

// Fills only the chosen window's table: for Which::Course the students are Rows{} and the courses
// are the stored rows.
Desk::Desk(Which which, const Rows& stored)
    : Desk(which == Which::Student ? stored : Rows{}, which == Which::Course ? stored : Rows{}) {}

RegistrationWindow Desk::Window(Which which) const {
    if (which == Which::Student)
        return {"student",
                Form2,
                {Form2->Edit1, Form2->Edit2, Form2->Edit3, Form2->Edit4, Form2->Edit5},
                Form2->Button1,
                Form2->Button2,
                Form2->Table1.get(),
                QStringLiteral("stdata.db"),
                QStringLiteral("SELECT code, fname, lname, entered, nidnumber FROM stdata "
                               "ORDER BY rowid"),
                QStringLiteral("!!لطفا اطلاعات را کامل کنيد"),
                QStringLiteral("!! دانشجويي با اين کد قبلا ثبت شده است")};
    return {"course",
            Form3,
            {Form3->Edit1, Form3->Edit2, Form3->Edit3},
            Form3->Button1,
            Form3->Button2,
            Form3->Table1.get(),
            QStringLiteral("bdata.db"),
            QStringLiteral("SELECT code, name, vahed FROM bdata ORDER BY rowid"),
            QStringLiteral("!! لطفااطلاعات را کامل کنيد"),
            QStringLiteral("!! درسي با اين کد قبلا ثبت شده است")};
}

void Fill(const RegistrationWindow& window, const QStringList& texts) {
    window.form->Show();
    // value(i) gives an empty string past the end of the list, so too short a list empties the
    // remaining boxes instead of reading out of range.
    for (qsizetype i = 0; i < window.boxes.size(); ++i)
        window.boxes[i]->SetText(texts.value(i));
}

QStringList Texts(const RegistrationWindow& window) {
    QStringList texts;
    for (const vcl::TEdit* box : window.boxes)
        texts << box->Text();
    return texts;
}

Rows Stored(const RegistrationWindow& window) {
    return TableFixture::Query(window.file, window.rows);
}

void Press(vcl::TButton* button) {
    QTest::mouseClick(button, Qt::LeftButton);
}

} // namespace cataloguetest
