// The preview's keys, pressed as the operator does with the focus wherever it has got to.
#include "reports/TRvPreview.h"
#include "reports/ValueText.h"

#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

reports::ReportDocument Pages(int count) {
    reports::ReportDocument document;
    document.title = QStringLiteral("Units");
    document.pageSize = QSizeF(100.0, 140.0);
    document.fonts.append(reports::FontSpec{{QStringLiteral("DejaVu Sans")}, 12.0});
    document.pages.resize(static_cast<std::size_t>(count));
    return document;
}

class PreviewKeys : public ::testing::Test {
protected:
    PreviewKeys() : document(Pages(3)), preview(document, {}) {
        preview.show();
        preview.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&preview));
    }

    QComboBox& ZoomBox() { return *preview.findChild<QComboBox*>(QStringLiteral("ZoomBox")); }
    QToolButton& Button(const char* name) {
        return *preview.findChild<QToolButton*>(QString::fromLatin1(name));
    }
    // The key as the focused widget gets it.
    void Press(QKeyCombination keys) {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        QTest::keyClick(focused, keys.key(), keys.keyboardModifiers());
    }

    reports::ReportDocument document;
    reports::TRvPreview preview;
};

TEST_F(PreviewKeys, ThePagingKeysPageWhereverTheFocusIs) {
    const double zoom = preview.Zoom();
    const struct {
        const char* focus; // where the focus is put before the keys
        std::vector<Qt::Key> keys;
        int page; // where the keys lead, 0-based
    } cases[] = {
        // The arrow that had the focus is disabled at the last page; the keys still page.
        {"NextButton", {Qt::Key_PageDown, Qt::Key_PageDown, Qt::Key_PageDown}, 2},
        {"PriorButton", {Qt::Key_PageUp, Qt::Key_PageUp, Qt::Key_PageUp, Qt::Key_PageDown}, 1},
        {"LastButton", {Qt::Key_End, Qt::Key_End, Qt::Key_Home}, 0},
        // The zoom box would take them for its own list.
        {"ZoomBox", {Qt::Key_PageDown, Qt::Key_End, Qt::Key_PageUp}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.focus);
        preview.GoTo(c.focus == std::string("PriorButton") ? 2 : 0);
        QWidget* start = preview.findChild<QWidget*>(QString::fromLatin1(c.focus));
        start->setFocus(Qt::TabFocusReason);
        for (const Qt::Key key : c.keys) {
            Press(key);
        }
        EXPECT_EQ(preview.Page(), c.page);
        EXPECT_EQ(preview.Zoom(), zoom) << "a paging key changed the zoom";
        EXPECT_EQ(ZoomBox().currentText(), QStringLiteral("پهناي صفحه"));
        if (start != &ZoomBox()) {
            EXPECT_NE(QApplication::focusWidget(), &ZoomBox()) << "the focus fell to the zoom box";
        }
    }
}

TEST_F(PreviewKeys, TheZoomBoxShowsTheZoomInForce) {
    const auto percent = [](double zoom) {
        return reports::ValueText::PersianDigits(QString::number(std::lround(zoom * 100.0))) +
               QChar(0x066A);
    };
    preview.SetZoom(1.0);
    EXPECT_EQ(ZoomBox().currentText(), percent(1.0));
    Button("NextButton").setFocus();
    for (const QKeyCombination keys :
         {QKeyCombination(Qt::CTRL, Qt::Key_Plus), QKeyCombination(Qt::CTRL, Qt::Key_Plus),
          QKeyCombination(Qt::NoModifier, Qt::Key_Minus)}) {
        const double before = preview.Zoom();
        Press(keys);
        EXPECT_NE(preview.Zoom(), before);
        EXPECT_EQ(ZoomBox().currentText(), percent(preview.Zoom()));
    }
    // A listed size chosen again leaves one entry of its own, not two.
    preview.SetZoom(1.5);
    EXPECT_EQ(ZoomBox().currentText(), percent(1.5));
    EXPECT_EQ(ZoomBox().findText(percent(1.5)), ZoomBox().currentIndex());
    EXPECT_EQ(ZoomBox().count(), 9);
    preview.FitPage();
    EXPECT_EQ(ZoomBox().currentText(), QStringLiteral("همه‌ي صفحه"));
}

} // namespace
