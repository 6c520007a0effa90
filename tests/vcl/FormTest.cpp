/*
 * Builds a small right-to-left window on the vcl layer and checks its geometry, fonts, label
 * sizing and tab order, then how an application owns and ends its windows. The fixture starts one
 * application per test and gives it a recorder for its dialogs. Layout, font and focus tests make
 * the window on the stack; lifetime tests pass a pointer to CreateForm, which fills it, and the
 * application sets it back to null as it ends. That pointer must therefore outlive the
 * application. The font tests need the families they name to be installed.
 */
#include "support/RecordingDialogService.h"
#include "vcl/TApplication.h"
#include "vcl/TButton.h"
#include "vcl/TEdit.h"
#include "vcl/TLabel.h"
#include "vcl/TSpeedButton.h"

#include <QFontInfo>
#include <QGlyphRun>
#include <QRawFont>
#include <QTest>
#include <QTextLayout>
#include <QTimer>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// The spaces at both ends count: the label's width is compared with the advance of the whole
// string.
const QString Persian = QStringLiteral(" نام خانوادگي : ");

// A small window in the manner of the program's own, for the layer's rules.
class TFormT : public vcl::TForm {
public:
    TFormT()
        : vcl::TForm(vcl::TFormProps(QStringLiteral("FormT"))
                         .Caption(QStringLiteral("پنجره"))
                         .Bounds(440, 142, 309, 434)) {
        // Given no font and no tab order, unlike the buttons below: the tests check that it keeps
        // the window's font and stays out of the focus.
        SpeedButton1 =
            new vcl::TSpeedButton(this, vcl::TControlProps(QStringLiteral("SpeedButton1"))
                                            .Caption(QStringLiteral("ورود"))
                                            .Bounds(8, 328, 65, 25));
        Label1 = new vcl::TLabel(this, vcl::TControlProps(QStringLiteral("Label1"))
                                           .Caption(Persian)
                                           .Bounds(173, 8, 83, 19)
                                           .Font(vcl::TFont::ArialBold(16)));
        // The tab orders differ on purpose from the order of creation: made as Button1, Edit1,
        // Button2, they are numbered 1, 2, 0. Were the two the same, the focus test could not tell
        // which one decides.
        Button1 = new vcl::TButton(this, vcl::TControlProps(QStringLiteral("Button1"))
                                             .Caption(QStringLiteral("انصراف"))
                                             .Bounds(32, 368, 60, 25)
                                             .Font(vcl::TFont::ArialBold(16))
                                             .TabOrder(1));
        Edit1 = new vcl::TEdit(this, vcl::TControlProps(QStringLiteral("Edit1"))
                                         .Bounds(8, 8, 161, 27)
                                         .Font(vcl::TFont::ArialBold(16))
                                         .TabOrder(2));
        Button2 = new vcl::TButton(this, vcl::TControlProps(QStringLiteral("Button2"))
                                             .Caption(QStringLiteral("تاييد"))
                                             .Bounds(104, 368, 60, 25)
                                             .Font(vcl::TFont::ArialBold(16))
                                             .TabOrder(0));
    }
    // The form is the parent of its controls and destroys them, so these pointers are good only
    // while it lives.
    vcl::TSpeedButton* SpeedButton1;
    vcl::TLabel* Label1;
    vcl::TButton* Button1;
    vcl::TEdit* Edit1;
    vcl::TButton* Button2;
};

class Forms : public ::testing::Test {
protected:
    // The recorder is in place before the application initializes. It is also declared before the
    // application, so it is destroyed after it.
    Forms() {
        application.UseDialogs(boxes);
        application.Initialize();
    }
    testsupport::RecordingDialogService boxes;
    vcl::TApplication application;
};

TEST_F(Forms, PlaceWindowAndControlsAsDesignedWithoutMirroring) {
    TFormT form;
    form.Show();
    EXPECT_EQ(form.objectName(), QStringLiteral("FormT"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("پنجره"));
    // The designed bounds are those of the whole window, so the frame is included in the
    // comparison.
    EXPECT_EQ(form.frameGeometry(), QRect(440, 142, 309, 434));
    EXPECT_EQ(form.layoutDirection(), Qt::RightToLeft);
    EXPECT_TRUE(form.testAttribute(Qt::WA_SetLayoutDirection)) << "set on the window itself";

    // Right to left does not move a control from its designed place.
    EXPECT_EQ(form.Button1->geometry(), QRect(32, 368, 60, 25));
    // Mirrored in an area 309 wide, this button's left edge would be at 309 - 8 - 65 = 236 instead
    // of 8.
    EXPECT_EQ(form.SpeedButton1->geometry(), QRect(8, 328, 65, 25));
    EXPECT_EQ(form.Edit1->geometry(), QRect(8, 8, 161, 27));
    EXPECT_EQ(form.Edit1->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(form.findChild<QWidget*>(QStringLiteral("Edit1")), form.Edit1);
}

TEST_F(Forms, UseTheDesignedFontsWithPersianGlyphs) {
    TFormT form;
    const QFont window = form.font();
    EXPECT_EQ(window.family(), QStringLiteral("MS Sans Serif"));
    // The size is set in pixels, not points, so it does not change with the resolution of the
    // screen.
    EXPECT_EQ(window.pixelSize(), 11);
    EXPECT_FALSE(window.bold());
    // The speed button keeps its window's font.
    EXPECT_EQ(form.SpeedButton1->font(), window);

    const QFont control = form.Button1->font();
    EXPECT_EQ(control.family(), QStringLiteral("Arial"));
    EXPECT_EQ(control.pixelSize(), 16);
    EXPECT_TRUE(control.bold());
    // QFont keeps the family that was asked for, while QFontInfo tells which one was matched. Both
    // are checked: the design's name stays in the font though another face stands in for it.
    EXPECT_EQ(QFontInfo(control).family(), QStringLiteral("Liberation Sans"));
    EXPECT_EQ(QFontInfo(control).pixelSize(), 16);
}

// The families that draw a text, as the text layout picks them run by run (in small letters:
// a family found through a substitution keeps the letters it was asked by).
QStringList FamiliesDrawing(const QString& text, const QFont& font) {
    // Glyph runs exist only for lines that have been laid out. The single line gets no width, so
    // it takes in the whole text when the layout ends.
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList families;
    for (const QGlyphRun& run : layout.glyphRuns())
        families << run.rawFont().familyName().toLower();
    // One family can draw several runs, and their order follows the text. Without repeats and
    // sorted, the list can be compared whatever the mix of scripts.
    families.removeDuplicates();
    std::sort(families.begin(), families.end());
    return families;
}

TEST_F(Forms, LatinLettersAndDigitsComeFromArialsMetricTwinAndPersianFromItsOwnFace) {
    TFormT form;
    // The two fonts share one face for Latin but have different ones for Persian, so each case
    // carries its own expected family.
    const struct {
        const char* what;
        QFont font;
        QString persian;
    } fonts[] = {
        {"Arial bold", form.Button1->font(), QStringLiteral("freefarsi")},
        {"MS Sans Serif", form.font(), QStringLiteral("dejavu sans")},
    };
    const QString latin = QStringLiteral("liberation sans");
    for (const auto& f : fonts) {
        SCOPED_TRACE(f.what);
        EXPECT_EQ(FamiliesDrawing(QStringLiteral("Ali Rezaei 8101"), f.font), QStringList{latin});
        EXPECT_EQ(FamiliesDrawing(QStringLiteral("خانوادگي"), f.font), QStringList{f.persian});
        // A course name with a Latin word and a digit in it: each script from its own face.
        QStringList both{latin, f.persian};
        // Sorted as FamiliesDrawing() sorts: "freefarsi" and "dejavu sans" both come before
        // "liberation sans", though the Latin family was put in first.
        std::sort(both.begin(), both.end());
        EXPECT_EQ(FamiliesDrawing(QStringLiteral("رياضي 1 Math"), f.font), both);
    }
}

TEST_F(Forms, LabelsSizeToTheirCaptionKeepingTheRightEdge) {
    TFormT form;
    const QRect label = form.Label1->geometry();
    // QRect::right() is one less than left plus width, so the edge is worked out by hand: 173 + 83
    // = 256. The designed width gives way to the caption's, and the left edge moves to keep 256.
    EXPECT_EQ(label.left() + label.width(), 173 + 83);
    EXPECT_EQ(label.top(), 8);
    EXPECT_EQ(label.width(), QFontMetrics(form.Label1->font()).horizontalAdvance(Persian));

    form.Label1->SetCaption(QStringLiteral(" نام : "));
    // A shorter caption must move the left edge again, with the right edge still at 256 and not
    // drifting from one change to the next.
    EXPECT_EQ(form.Label1->geometry().left() + form.Label1->geometry().width(), 173 + 83);
    EXPECT_LT(form.Label1->width(), label.width());
}

TEST_F(Forms, FirstFocusGoesToTheLowestTabOrderAndTheSpeedButtonNeverTakesIt) {
    TFormT form;
    form.Show();
    // focusWidget() tells which child has the window's focus even when the window is not the
    // active one, so the test does not depend on activation.
    EXPECT_EQ(form.focusWidget(), form.Button2);

    // Tab follows the tab order, not the order in which the controls were made.
    QTest::keyClick(form.Button2, Qt::Key_Tab);
    EXPECT_EQ(form.focusWidget(), form.Button1);
    QTest::keyClick(form.Button1, Qt::Key_Tab);
    EXPECT_EQ(form.focusWidget(), form.Edit1);

    form.Edit1->setFocus();
    // The click reaches the speed button, yet the focus must stay in the edit box where the line
    // above put it.
    QTest::mouseClick(form.SpeedButton1, Qt::LeftButton);
    EXPECT_EQ(form.focusWidget(), form.Edit1);
    EXPECT_EQ(form.SpeedButton1->focusPolicy(), Qt::NoFocus);
}

TEST_F(Forms, CloseHidesAnyWindowButTheMainWindowWhichEndsRun) {
    // The application clears these when it ends, after this test's body: they must outlive it,
    // as the program's own instances do.
    static TFormT* first = nullptr;
    static TFormT* second = nullptr;
    // The first window created becomes the main window, so the order of these two calls decides
    // which one ends Run().
    application.CreateForm(first);
    application.CreateForm(second);
    EXPECT_EQ(application.MainForm(), first);
    EXPECT_FALSE(first->isVisible()) << "windows are created hidden";

    second->Show();
    second->Close();
    EXPECT_FALSE(second->isVisible());
    EXPECT_FALSE(application.Terminated());

    // The title bar's close box: a close event sent by the window system.
    QTimer::singleShot(0, [&] {
        // The timer fires only once Run() handles events, so this also checks that Run() shows the
        // main window, which was created hidden.
        EXPECT_TRUE(first->isVisible());
        // Shown again so that a window is still open when the main one closes: Run() must end all
        // the same.
        second->Show();
        QCloseEvent event;
        // Sent to the window handle and not to the widget, so the event takes the way a close from
        // the window system takes, without a call to Close().
        QCoreApplication::sendEvent(first->windowHandle(), &event);
    });
    application.Run();
    EXPECT_TRUE(application.Terminated());
    EXPECT_FALSE(first->isVisible());
}

TEST_F(Forms, TheApplicationOwnsItsWindowsAndClearsTheirInstancesAtTheEnd) {
    static TFormT* form = nullptr;
    // The guarded pointer becomes null when the window is destroyed. Together with the plain
    // pointer it tells two things apart: the variable was cleared, and the window is really gone.
    QPointer<TFormT> watch;
    {
        vcl::TApplication inner;
        inner.CreateForm(form);
        watch = form;
        // The newest application is the global one while it lives; the last check shows that the
        // fixture's own takes its place again.
        EXPECT_EQ(vcl::Application, &inner);
        EXPECT_EQ(inner.MainForm(), form);
    }
    EXPECT_EQ(form, nullptr);
    EXPECT_TRUE(watch.isNull());
    EXPECT_EQ(vcl::Application, &application);
}

// Made without the fixture, whose application would live through all the rounds and hide a failure
// to start from nothing.
TEST(Run, CanStartAndEndSeveralTimesInOneProcess) {
    for (int round = 0; round < 3; ++round) {
        TFormT* main = nullptr; // made before the application, which clears it as it ends
        vcl::TApplication application;
        application.Initialize();
        application.CreateForm(main);
        // Queued before Run() and handled inside it: closing the main window is what makes Run()
        // return. The pointer is captured by reference and read when the timer fires.
        QTimer::singleShot(0, [&] { main->Close(); });
        application.Run();
        EXPECT_TRUE(application.Terminated()) << round;
    }
}

} // namespace
