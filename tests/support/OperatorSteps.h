#pragma once

#include <QString>

class QWidget;

namespace testsupport {

// What an operator does with the mouse and the keyboard, through Qt's event delivery.
void Press(QWidget* control);
// Persian cannot go through QTest::keyClicks (Latin-1): each character goes in as a key event that
// carries it, into the control given the focus first.
void Type(QWidget* control, const QString& text);

// A new student or course through the main window's command and the registration window's confirm.
void RegisterStudent(const QString& code, const QString& first, const QString& last);
void RegisterCourse(const QString& code, const QString& name, const QString& units);

} // namespace testsupport
