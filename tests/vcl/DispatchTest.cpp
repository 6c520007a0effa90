/*
 * Follows errors from the place where they are thrown to the box that reports them. In the
 * Dispatch fixture, clicks by mouse or key run a handler whose error becomes one recorded error
 * box, while Click called from code lets the error pass to its caller. The RunMain tests cover
 * errors that escape start-up: exit code 1 and a fatal-error box with the error's class, the
 * module and, where known, the code offset. A RecordingDialogService takes the place of the real
 * boxes, so nothing waits for an operator; its own answers to modal dialogs are tested too.
 */
#include "core/Exception.h"
#include "support/RecordingDialogService.h"
#include "vcl/TApplication.h"
#include "vcl/TButton.h"
#include "vcl/TSpeedButton.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>
#include <dlfcn.h>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

using Box = vcl::DialogService::Box;

class Dispatch : public ::testing::Test {
protected:
    Dispatch() {
        // Put in before any handler can fail, so that each box lands in the record.
        application.UseDialogs(boxes);
        application.SetExeName(QStringLiteral("/opt/unit/Project1"));
        Button1 = new vcl::TButton(
            &form, vcl::TControlProps(QStringLiteral("Button1")).Bounds(0, 0, 60, 26).TabOrder(0));
        Button2 = new vcl::TButton(
            &form, vcl::TControlProps(QStringLiteral("Button2")).Bounds(0, 30, 60, 26).TabOrder(1));
        SpeedButton1 = new vcl::TSpeedButton(
            &form, vcl::TControlProps(QStringLiteral("SpeedButton1")).Bounds(0, 60, 60, 25));
        form.Show();
    }

    // Declared before the application that is given it, and so destroyed after it.
    testsupport::RecordingDialogService boxes;
    vcl::TApplication application;
    vcl::TForm form{vcl::TFormProps(QStringLiteral("FormT")).Bounds(0, 0, 200, 120)};
    vcl::TButton* Button1;
    vcl::TButton* Button2;
    vcl::TSpeedButton* SpeedButton1;
    QStringList steps;
};

TEST_F(Dispatch, AnErrorEscapingAClickIsShownInTheErrorBoxAndTheProgramGoesOn) {
    Button1->OnClick = [&](vcl::TObject* sender) {
        steps << sender->objectName();
        // The second argument is the error's class name; the ordinary error box does not show it,
        // the fatal one does.
        throw core::Exception(QStringLiteral("Field 'lname' not found"),
                              QStringLiteral("EDatabaseError"));
    };
    QTest::mouseClick(Button1, Qt::LeftButton);
    // The second click shows that the first error did no lasting harm: the handler runs again and
    // gives a second, equal box.
    QTest::mouseClick(Button1, Qt::LeftButton);

    EXPECT_EQ(steps, QStringList({"Button1", "Button1"}));
    const testsupport::RecordingDialogService::Record expected{
        Box::Error, QStringLiteral("Project1"), QStringLiteral("Field 'lname' not found.")};
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_EQ(boxes.Boxes()[0], expected);
    EXPECT_EQ(boxes.Boxes()[1], expected);
}

TEST_F(Dispatch, ClickFromCodeRunsTheHandlerWithoutCatchingSoTheOuterHandlerEndsToo) {
    // A confirm that ends by clicking its cancel button from the program.
    Button1->OnClick = [&](vcl::TObject*) {
        steps << QStringLiteral("cancel");
        throw core::Exception(QStringLiteral("Range check error"));
    };
    Button2->OnClick = [&](vcl::TObject*) {
        steps << QStringLiteral("confirm");
        // The error thrown in here passes through this handler as well, so "after cancel" is not
        // noted.
        Button1->Click();
        steps << QStringLiteral("after cancel");
    };

    // Called from code, the error reaches the caller and no box is recorded.
    EXPECT_THROW(Button1->Click(), core::Exception);
    EXPECT_TRUE(boxes.Boxes().empty());
    steps.clear();

    QTest::mouseClick(Button2, Qt::LeftButton);
    EXPECT_EQ(steps, QStringList({"confirm", "cancel"}));
    // One box for the whole chain: the error is caught once, at the mouse click, and not at the
    // inner Click.
    EXPECT_EQ(boxes.Texts(), QStringList({"Range check error."}));
}

TEST_F(Dispatch, KeyboardAndSpeedButtonClicksGoThroughTheSameDispatch) {
    Button2->OnClick = [&](vcl::TObject*) { throw core::Exception(QStringLiteral("by key")); };
    SpeedButton1->OnClick = [&](vcl::TObject* sender) {
        steps << sender->objectName();
        throw core::Exception(QStringLiteral("by speed button"));
    };
    // The space key presses the button that has the focus.
    Button2->setFocus();
    QTest::keyClick(Button2, Qt::Key_Space);
    QTest::mouseClick(SpeedButton1, Qt::LeftButton);

    EXPECT_EQ(steps, QStringList({"SpeedButton1"}));
    EXPECT_EQ(boxes.Texts(), QStringList({"by key.", "by speed button."}));
}

TEST_F(Dispatch, ShowMessageUsesTheTitleAndNoErrorRule) {
    vcl::ShowMessage(QStringLiteral("!!لطفا اطلاعات را کامل کنيد"));
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    // The text stays without an added full stop. The outer parentheses keep the macro from
    // splitting the record at its commas.
    EXPECT_EQ(boxes.Boxes()[0], (testsupport::RecordingDialogService::Record{
                                    Box::Message, QStringLiteral("Project1"),
                                    QStringLiteral("!!لطفا اطلاعات را کامل کنيد")}));
}

TEST(RecordingDialogs, AnswerModalDialogsFromTheQueueThenTheCallbackThenRejected) {
    testsupport::RecordingDialogService boxes;
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Output Options"));
    // With neither a queued result nor a callback the answer is Rejected.
    EXPECT_EQ(boxes.ExecModal(dialog), QDialog::Rejected);
    boxes.QueueResult(QDialog::Accepted);
    boxes.OnExec = [](QDialog& d) {
        d.setResult(7);
        return 7;
    };
    // The queued result goes before the callback and is used up by it, so the next call gets the
    // callback's 7.
    EXPECT_EQ(boxes.ExecModal(dialog), QDialog::Accepted);
    EXPECT_EQ(boxes.ExecModal(dialog), 7);
    // Each dialog is noted by its title, whichever way it was answered.
    EXPECT_EQ(boxes.Dialogs(), QStringList(3, QStringLiteral("Output Options")));
}

TEST(RunMain, AnErrorEscapingStartUpGivesTheFatalErrorBoxAndExitCodeOne) {
    testsupport::RecordingDialogService boxes;
    vcl::TApplication application;
    application.UseDialogs(boxes);
    application.SetExeName(QStringLiteral("/opt/unit/Project1"));

    // Start-up code that ends normally gives 0 and no box.
    EXPECT_EQ(application.RunMain([] {}), 0);
    EXPECT_TRUE(boxes.Boxes().empty());

    EXPECT_EQ(application.RunMain([] {
        throw core::Exception(QStringLiteral("Table does not exist.\nFile: vahed.db"),
                              QStringLiteral("EDBEngineError"));
    }),
              1);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    const auto& box = boxes.Boxes()[0];
    EXPECT_EQ(box.kind, Box::Error);
    EXPECT_EQ(box.caption, QStringLiteral("Application Error"));
    // The address varies from build to build, so a pattern of 8 to 16 hexadecimal digits stands
    // for it. The full stop after "vahed.db" is added by the box.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^Exception EDBEngineError in module Project1 at "
                                          "[0-9A-F]{8,16}\\.\nTable does not exist\\.\nFile: "
                                          "vahed\\.db\\.$"))
            .match(box.text)
            .hasMatch())
        << box.text.toStdString();
}

// Where each error was made, as the fatal-error box gives it: an offset into this program.
[[gnu::noinline]] void FailHere() {
    // Not inlined, so that the error is made at one place in the program however many callers
    // there are; FailThere is kept apart in the same way.
    throw core::Exception(QStringLiteral("here"), QStringLiteral("EDBEngineError"));
}
[[gnu::noinline]] void FailThere() {
    throw core::Exception(QStringLiteral("there"), QStringLiteral("EConvertError"));
}

TEST(RunMain, TheFatalErrorBoxGivesTheAddressWhereTheErrorWasMade) {
    testsupport::RecordingDialogService boxes;
    vcl::TApplication application;
    application.UseDialogs(boxes);
    application.SetExeName(QStringLiteral("/opt/unit/Project1"));
    const auto offsetShown = [&](const std::function<void()>& failing) {
        // Cleared each time, so the first text is the box of this run.
        boxes.Clear();
        EXPECT_EQ(application.RunMain(failing), 1);
        const auto match =
            QRegularExpression(
                QStringLiteral("^Exception \\w+ in module Project1 at ([0-9A-F]+)\\."))
                .match(boxes.Texts().value(0));
        // With no box, value(0) gives an empty text, so the failure is reported here instead of
        // reading past the list.
        EXPECT_TRUE(match.hasMatch()) << boxes.Texts().value(0).toStdString();
        return match.captured(1).toULongLong(nullptr, 16);
    };
    const auto here = offsetShown(FailHere);
    const auto there = offsetShown(FailThere);
    EXPECT_NE(here, there) << "each place has its own address";
    EXPECT_EQ(offsetShown(FailHere), here) << "the same place, the same address";

    // The offset is that of the code that made the error, in this program's module.
    try {
        FailThere();
    } catch (const core::Exception& error) {
        Dl_info info{};
        // dladdr answers 0 when the address lies in no loaded module; otherwise it fills in the
        // module's file and load address.
        ASSERT_NE(dladdr(error.Origin(), &info), 0);
        // Both paths are made canonical, as the loader may know the program by a relative name or
        // through a link.
        EXPECT_EQ(QFileInfo(QString::fromLocal8Bit(info.dli_fname)).canonicalFilePath(),
                  QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
        // The offset is the address less the load address, so it does not change with where the
        // program is loaded: 0x55550001A2B4 less 0x555500000000 is 0x1A2B4.
        EXPECT_EQ(reinterpret_cast<quintptr>(error.Origin()) -
                      reinterpret_cast<quintptr>(info.dli_fbase),
                  there);
    }

    // An error from outside the program's code names no address.
    boxes.Clear();
    // A standard exception brings no class name or origin of its own: the box says "Exception" for
    // the class and leaves out the "at" part.
    EXPECT_EQ(application.RunMain([] { throw std::runtime_error("outside"); }), 1);
    EXPECT_EQ(boxes.Texts(), QStringList({"Exception Exception in module Project1.\noutside."}));
}

} // namespace
