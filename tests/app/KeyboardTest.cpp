// The office's work with the keyboard alone: every step reached by Tab and done by a key, every
// box answered by Enter, through the real windows and message boxes.
#include "ProgramRun.h"
#include "app/Unit1.h"
#include "report/Unit5.h"
#include "reports/TRvOutputDialog.h"
#include "reports/TRvPreview.h"
#include "selection/Unit4.h"
#include "support/OperatorSteps.h"
#include "support/TableFixture.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QToolButton>

namespace {

using Keyboard = ProgramRun;
using testsupport::TableFixture;

// The modal window on the screen once it has the keyboard: a key sent before the window system
// has made it active would go to the window below it.
QWidget* ModalWithTheKeyboard() {
    QWidget* modal = QApplication::activeModalWidget();
    QWidget* focus = QApplication::focusWidget();
    if (modal == nullptr || !modal->isVisible() || !modal->isActiveWindow() || focus == nullptr ||
        !modal->isAncestorOf(focus))
        return nullptr;
    return modal;
}

// Answers every message box with Enter, noting its text.
class EnterOnEveryBox : public QObject {
public:
    EnterOnEveryBox() { startTimer(10); }
    QStringList texts;

protected:
    void timerEvent(QTimerEvent*) override {
        auto* box = qobject_cast<QMessageBox*>(ModalWithTheKeyboard());
        if (box == nullptr)
            return;
        texts << box->text();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
};

QWidget* Focused() {
    return QApplication::focusWidget();
}

// Tab (or Shift+Tab) until the control has the focus; false when the window's round misses it.
bool TabTo(QWidget* control, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    for (int tab = 0; tab < 12 && Focused() != control; ++tab)
        QTest::keyClick(Focused(), Qt::Key_Tab, modifiers);
    return Focused() == control;
}

void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(Focused(), key, modifiers);
}

// A command of the main window given by keys: Tab to its button and Enter; true once the
// command's window is active.
bool CommandByKeys(QWidget* button, QWidget* window) {
    Form1->activateWindow();
    if (!QTest::qWaitForWindowActive(Form1) || !TabTo(button))
        return false;
    Key(Qt::Key_Return);
    return QTest::qWaitForWindowActive(window);
}

// A held Enter: the key's repeats, as the keyboard sends them while it is held.
void HeldEnter() {
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), true);
    QApplication::sendEvent(Focused(), &repeat);
}

TEST_F(Keyboard, ACourseSelectionIsPutTogetherAndStoredWithoutTheMouse) {
    TableFixture::Insert(QStringLiteral("stdata.db"), QStringLiteral("stdata"),
                         {{8101, u"علي", u"رضايي", 1402, 55}, {8102, u"مريم", u"رضايي", 1402, 56}});
    TableFixture::Insert(QStringLiteral("bdata.db"), QStringLiteral("bdata"),
                         {{11, u"رياضي 1", 8}, {12, u"فيزيک 1", 12}, {13, u"شيمي", 3}});
    EnterOnEveryBox answerer;
    QStringList afterEach;
    EXPECT_EQ(StartWithRealBoxes([&] {
                  ASSERT_TRUE(CommandByKeys(Form1->Button3, Form4));

                  ASSERT_TRUE(TabTo(Form4->ComboBox1));
                  testsupport::Type(Form4->ComboBox1, QStringLiteral("ر")); // completes «رضايي»
                  ASSERT_TRUE(TabTo(Form4->ComboBox2));
                  testsupport::Type(Form4->ComboBox2, QStringLiteral("م")); // «مريم»
                  ASSERT_TRUE(TabTo(Form4->ComboBox3));
                  // Typed and completed, then Enter: the add.
                  testsupport::Type(Form4->ComboBox3, QStringLiteral("ري"));
                  Key(Qt::Key_Return);
                  afterEach << Form4->Edit1->Text();
                  // Held down, it adds no more: no second add, no refusal as already chosen.
                  HeldEnter();
                  HeldEnter();
                  afterEach << Form4->Edit1->Text();
                  // Picked from the open list: Enter there chooses the entry, the next one adds.
                  Key(Qt::Key_Down, Qt::AltModifier);
                  ASSERT_TRUE(Form4->ComboBox3->view()->isVisible());
                  Key(Qt::Key_Down);
                  Key(Qt::Key_Return);
                  ASSERT_FALSE(Form4->ComboBox3->view()->isVisible());
                  afterEach << Form4->ComboBox3->Text() + u' ' + Form4->Edit1->Text();
                  Key(Qt::Key_Return);
                  afterEach << Form4->Edit1->Text();
                  // Over the ceiling: the box, answered by Enter, and the focus back in the box.
                  Key(Qt::Key_A, Qt::ControlModifier); // typed over the whole text
                  testsupport::Type(Form4->ComboBox3, QStringLiteral("شيمي"));
                  Key(Qt::Key_Return);
                  afterEach << Form4->Edit1->Text();
                  // The window gets the focus back, as a window manager gives it (the test
                  // platform has none), in the box where it was.
                  Form4->activateWindow();
                  ASSERT_TRUE(QTest::qWaitFor([] { return Focused() == Form4->ComboBox3; }));

                  ASSERT_TRUE(TabTo(Form4->Button2, Qt::ShiftModifier));
                  Key(Qt::Key_Return);
                  EXPECT_FALSE(Form4->isVisible());
              }),
              0);
    EXPECT_EQ(afterEach, (QStringList{"8", "8", "فيزيک 1 8", "20", "20"}));
    EXPECT_EQ(answerer.texts, QStringList{"بيشتر از حد نصاب است"});
    EXPECT_EQ(TableFixture::Query(QStringLiteral("vahed.db"),
                                  QStringLiteral("SELECT stcode, bcode FROM vahed ORDER BY rowid")),
              (QList<QList<db::Value>>{{8102, 11}, {8102, 12}}));
}

// Works the report run's modal dialogs by keys as each comes up: Enter in the options dialog
// (preview preselected), then Tab to the preview's close button and Enter. Notes each dialog's
// title, and the page the preview shows.
class ReportByKeys : public QObject {
public:
    ReportByKeys() { startTimer(10); }
    QStringList dialogs;
    QString page;

protected:
    void timerEvent(QTimerEvent*) override {
        QWidget* modal = ModalWithTheKeyboard();
        if (modal == nullptr || modal == handled_)
            return;
        if (qobject_cast<reports::TRvOutputDialog*>(modal) != nullptr) {
            handled_ = modal;
            dialogs << modal->windowTitle();
            Key(Qt::Key_Return);
        } else if (auto* preview = qobject_cast<reports::TRvPreview*>(modal)) {
            handled_ = modal;
            dialogs << modal->windowTitle();
            page = preview->findChild<QLabel*>(QStringLiteral("PageLabel"))->text();
            if (TabTo(preview->findChild<QToolButton*>(QStringLiteral("CloseButton")))) {
                Key(Qt::Key_Return);
            } else {
                page += QStringLiteral(" (its close button out of reach)");
                preview->reject(); // the run goes on, for the test to fail
            }
        }
    }

private:
    QWidget* handled_ = nullptr;
};

TEST_F(Keyboard, AReportIsAskedForAndLookedThroughWithoutTheMouse) {
    TableFixture::Insert(QStringLiteral("stdata.db"), QStringLiteral("stdata"),
                         {{8101, u"علي", u"رضايي", 1402, 55}, {8102, u"مريم", u"رضايي", 1402, 56}});
    TableFixture::Insert(QStringLiteral("bdata.db"), QStringLiteral("bdata"),
                         {{11, u"رياضي 1", 8}, {12, u"فيزيک 1", 12}});
    TableFixture::Insert(QStringLiteral("vahed.db"), QStringLiteral("vahed"),
                         {{8101, 12}, {8102, 11}});
    ReportByKeys keys;
    EXPECT_EQ(StartWithRealBoxes([&] {
                  Form5->RvProject1->SetProjectFile(
                      QStringLiteral(UNITSEL_SOURCE_DIR "/share/rav1.rav"));
                  ASSERT_TRUE(CommandByKeys(Form1->Button5, Form5));
                  ASSERT_TRUE(TabTo(Form5->ComboBox1));
                  testsupport::Type(Form5->ComboBox1, QStringLiteral("ر")); // «رضايي»
                  ASSERT_TRUE(TabTo(Form5->ComboBox2));
                  // The first names of «رضايي», from the open list: the second is «مريم».
                  Key(Qt::Key_Down, Qt::AltModifier);
                  Key(Qt::Key_Down);
                  Key(Qt::Key_Down);
                  Key(Qt::Key_Return);
                  EXPECT_EQ(Form5->ComboBox2->Text(), QStringLiteral("مريم"));
                  ASSERT_TRUE(TabTo(Form5->Button2));
                  Key(Qt::Key_Return); // returns once the run has ended
                  EXPECT_FALSE(Form5->isVisible());
              }),
              0);
    ASSERT_EQ(keys.dialogs.size(), 2) << keys.dialogs.join(u'|').toStdString();
    EXPECT_EQ(keys.dialogs[0], QStringLiteral("خروجي گزارش"));
    EXPECT_TRUE(keys.dialogs[1].startsWith(QStringLiteral("پيش‌نمايش گزارش")));
    EXPECT_EQ(keys.page, QStringLiteral("صفحه‌ي ۱ از ۱")); // the one student's sheet
    EXPECT_EQ(TableFixture::Query(QStringLiteral("show.db"),
                                  QStringLiteral("SELECT code, bname FROM show ORDER BY rowid")),
              (QList<QList<db::Value>>{{8102, u"رياضي 1"}}));
}

} // namespace
