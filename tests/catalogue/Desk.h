#pragma once

#include "db/TTable.h"
#include "db/Value.h"
#include "support/RecordingDialogService.h"
#include "support/TempFolder.h"
#include "vcl/TApplication.h"
#include "vcl/TButton.h"
#include "vcl/TEdit.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <ostream>
#include <string>

namespace cataloguetest {

using Rows = QList<QList<db::Value>>;

enum class Which { Student, Course };

// One of the two registration windows, seen from outside: what a test types into, presses and
// reads back, and the texts it must show.
struct RegistrationWindow {
    std::string name;
    vcl::TForm* form;
    QList<vcl::TEdit*> boxes;
    vcl::TButton* cancel;
    vcl::TButton* confirm;
    db::TTable* table;
    QString file;
    QString rows; // the query that reads its table's rows back, fields in the window's order
    QString incomplete;
    QString codeTaken;
};

// The main window and the two registration windows, made as start-up makes them over fresh
// tables in a folder of their own, with every box recorded. The main window is shown.
class Desk {
public:
    Desk(const Rows& students, const Rows& courses);
    Desk(Which which, const Rows& stored);
    Desk(const Desk&) = delete;
    Desk& operator=(const Desk&) = delete;

    RegistrationWindow Window(Which which) const;

    testsupport::TempFolder folder;
    testsupport::RecordingDialogService boxes;
    vcl::TApplication application;
};

// Shows the window as the main window's command does and types the texts into its boxes.
void Fill(const RegistrationWindow& window, const QStringList& texts);
QStringList Texts(const RegistrationWindow& window);
// The rows of the window's table, read past the program's engine.
Rows Stored(const RegistrationWindow& window);
// The operator's click, through the application's dispatch.
void Press(vcl::TButton* button);

} // namespace cataloguetest

namespace testsupport {
inline void PrintTo(const RecordingDialogService::Record& box, std::ostream* os) {
    *os << (box.kind == vcl::DialogService::Box::Error ? "error box {" : "message box {")
        << box.caption.toStdString() << ", " << box.text.toStdString() << "}";
}
} // namespace testsupport
