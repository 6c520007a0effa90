/*
 * Presents the preview page to screen readers as read-only text. The text is built afresh from the
 * widget's lines for each question, so no copy here goes stale when the page changes. Offsets
 * count UTF-16 units in the joined lines, the newline between two lines being one.
 */
#include "reports/PreviewPageAccessible.h"

#include "reports/PreviewPage.h"
#include "vcl/InstallAccessible.h"

namespace reports {

PreviewPageAccessible::PreviewPageAccessible(PreviewPage* page)
    : QAccessibleWidget(page, QAccessible::Document) {}

void PreviewPageAccessible::Install() {
    vcl::InstallAccessible<PreviewPage, PreviewPageAccessible>();
}

QString PreviewPageAccessible::Content() const {
    return static_cast<const PreviewPage*>(widget())->Lines().join(u'\n');
}

QAccessible::State PreviewPageAccessible::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    state.readOnly = true;
    state.multiLine = true;
    return state;
}

QString PreviewPageAccessible::text(QAccessible::Text t) const {
    if (t == QAccessible::Value)
        return Content();
    return QAccessibleWidget::text(t);
}

void* PreviewPageAccessible::interface_cast(QAccessible::InterfaceType type) {
    // The cast matters: the text interface is a second base at its own address, and the caller
    // uses the untyped pointer as that base.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

void PreviewPageAccessible::selection(int, int* startOffset, int* endOffset) const {
    *startOffset = *endOffset = 0;
}

QString PreviewPageAccessible::text(int startOffset, int endOffset) const {
    const QString content = Content();
    // The start is clamped first because it is the lower bound for the end: with 10 characters,
    // (4, 2) gives an empty text and (4, -1) the last 6.
    const qsizetype start = std::clamp<qsizetype>(startOffset, 0, content.size());
    // An end of -1 asks for the rest of the text.
    const qsizetype end =
        endOffset < 0 ? content.size() : std::clamp<qsizetype>(endOffset, start, content.size());
    return content.mid(start, end - start);
}

int PreviewPageAccessible::characterCount() const {
    return static_cast<int>(Content().size());
}

QString PreviewPageAccessible::attributes(int offset, int* startOffset, int* endOffset) const {
    // One run of text without attributes of its own.
    *startOffset = 0;
    *endOffset = offset < 0 ? 0 : characterCount();
    return {};
}

} // namespace reports
