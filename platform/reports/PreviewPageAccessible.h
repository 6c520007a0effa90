#pragma once

#include <QAccessibleWidget>

namespace reports {

class PreviewPage;

// What a screen reader is told of the preview's page: a read-only document whose text is the
// page's lines in reading order, one line of text each, so that the report can be heard before
// it is printed. It is named by the page it shows («صفحه‌ي ۱ از ۲»).
class PreviewPageAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit PreviewPageAccessible(PreviewPage* page);

    // Makes Qt give every PreviewPage this interface; once per program is enough.
    static void Install();

    QAccessible::State state() const override;
    QString text(QAccessible::Text t) const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    void selection(int, int* startOffset, int* endOffset) const override;
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

private:
    QString Content() const;
};

} // namespace reports
