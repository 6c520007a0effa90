/*
 * Drives the program's windows as an operator would, with clicks and key events sent to the real
 * controls. Each registration clicks a command on Form1, fills the edits of the form that belongs
 * to it and clicks that form's confirm button. The forms must exist by the time their controls are
 * used.
 */
#include "support/OperatorSteps.h"

#include "app/Unit1.h"
#include "catalogue/Unit2.h"
#include "catalogue/Unit3.h"

#include <QTest>
#include <QWidget>

namespace testsupport {

void Press(QWidget* control) {
    QTest::mouseClick(control, Qt::LeftButton);
}

// Sends one event for each UTF-16 unit and does not clear the control first.
void Type(QWidget* control, const QString& text) {
    control->setFocus();
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, control, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

void RegisterStudent(const QString& code, const QString& first, const QString& last) {
    Press(Form1->Button1);
    Type(Form2->Edit1, code);
    Type(Form2->Edit2, first);
    Type(Form2->Edit3, last);
    // These two fields are the same for each student; callers choose only the first three.
    Type(Form2->Edit4, QStringLiteral("1402"));
    Type(Form2->Edit5, QStringLiteral("55"));
    Press(Form2->Button2);
}

void RegisterCourse(const QString& code, const QString& name, const QString& units) {
    Press(Form1->Button2);
    Type(Form3->Edit1, code);
    Type(Form3->Edit2, name);
    Type(Form3->Edit3, units);
    Press(Form3->Button2);
}

} // namespace testsupport
