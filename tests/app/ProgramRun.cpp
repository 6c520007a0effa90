/*
 * Runs the whole program inside a test and records what it puts on screen. The constructor creates
 * the tables and zeroes the global selection state; both start methods then go through Run and
 * differ only in the dialog service they hand over, the recorder or null for the real boxes. An
 * event filter on the application collects the windows shown meanwhile, while a timer clicks the
 * real boxes away.
 */
#include "ProgramRun.h"

#include "app/Project1.h"
#include "app/Unit1.h"
#include "catalogue/Unit2.h"
#include "catalogue/Unit3.h"
#include "report/Unit5.h"
#include "selection/Unit4.h"
#include "support/ProgramScenario.h"
#include "support/TableFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWidget>

ShownWindows::ShownWindows() {
    qApp->installEventFilter(this);
}

ShownWindows::~ShownWindows() {
    qApp->removeEventFilter(this);
}

bool ShownWindows::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show)
        if (auto* widget = qobject_cast<QWidget*>(watched); widget && widget->isWindow())
            names << widget->objectName();
    return false;
}

QList<vcl::TForm*> TheFiveWindows() {
    return {Form1, Form2, Form3, Form4, Form5};
}

ProgramRun::ProgramRun() {
    testsupport::TableFixture::CreateDefaultTables();
    // The selection lives for the run of a process; each run here starts as a fresh program.
    SelectedCodes.fill(0);
    SelectedCount = 0;
    DuplicateFound = 0;
}

BoxAnswerer::BoxAnswerer() {
    startTimer(10);
}

// A modal box holds its caller in a nested event loop, which still delivers timer events, so the
// box can be answered from here. Ticks that find no visible box do nothing.
void BoxAnswerer::timerEvent(QTimerEvent*) {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible())
        return;
    SeenBox shown{box->windowTitle(), box->text(), box->icon(), {}, box->layoutDirection()};
    for (QAbstractButton* button : box->buttons())
        shown.buttons << button->text().remove(u'&');
    // Noted before the click, because the click closes the box.
    seen << shown;
    QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
}

int ProgramRun::StartWithRealBoxes(const std::function<void()>& whileRunning) {
    return Run(nullptr, whileRunning);
}

int ProgramRun::Start(const std::function<void()>& whileRunning) {
    return Run(&boxes, whileRunning);
}

int ProgramRun::Run(vcl::DialogService* dialogs, const std::function<void()>& whileRunning) {
    return testsupport::RunProgramScenario(dialogs, whileRunning);
}
