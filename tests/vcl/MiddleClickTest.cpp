// Pasting with the middle button needs the X selection, which only a real display has: this
// program runs under Xvfb.
#include "support/RecordingDialogService.h"
#include "vcl/TApplication.h"
#include "vcl/TComboBox.h"
#include "vcl/TEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(MiddleClick, PastingTheSelectionIntoAComboBoxFiresWithTheNewText) {
    ASSERT_TRUE(QGuiApplication::clipboard()->supportsSelection()) << "needs an X display";
    testsupport::RecordingDialogService boxes;
    QStringList seen;
    vcl::TApplication application;
    application.UseDialogs(boxes);
    application.Initialize();
    vcl::TForm form(vcl::TFormProps(QStringLiteral("FormT")).Bounds(0, 0, 200, 100));
    auto* box = new vcl::TComboBox(
        &form, vcl::TControlProps(QStringLiteral("ComboBox1")).Bounds(8, 8, 161, 27).TabOrder(0));
    box->AddItem(QStringLiteral("رضايي"));
    auto* other = new vcl::TEdit(
        &form, vcl::TControlProps(QStringLiteral("Edit1")).Bounds(8, 48, 161, 27).TabOrder(1));
    box->OnChange = [&](vcl::TObject*) { seen << box->Text(); };
    form.Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));

    const struct {
        const char* what;
        QString before;
        QString selection;
        QString after;
    } cases[] = {
        {"into an empty box", QString(), QStringLiteral("رضايي"), QStringLiteral("رضايي")},
        {"at the end of a text", QStringLiteral("رضا"), QStringLiteral("يي"),
         QStringLiteral("رضايي")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        seen.clear();
        box->SetText(c.before);
        box->lineEdit()->end(false);
        QGuiApplication::clipboard()->setText(c.selection, QClipboard::Selection);
        QLineEdit* edit = box->lineEdit();
        // The press puts the cursor where the button is: at the end, past the text.
        const QPoint end(edit->layoutDirection() == Qt::RightToLeft ? 2 : edit->width() - 2,
                         edit->height() / 2);
        QTest::mouseClick(edit, Qt::MiddleButton, {}, end);
        EXPECT_EQ(box->Text(), c.after);
        EXPECT_EQ(seen, QStringList({c.after}));
        EXPECT_EQ(boxes.Texts(), QStringList());
        boxes.Clear();
    }

    // Leaving the box with a whole entry as its text is no choice of it.
    seen.clear();
    box->setFocus();
    other->setFocus();
    EXPECT_TRUE(other->hasFocus());
    EXPECT_EQ(seen, QStringList());
}

} // namespace
