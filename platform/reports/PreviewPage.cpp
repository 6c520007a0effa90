/*
 * Shows one report page as a white sheet with a shadow on a grey desk. SetPage and SetZoom clamp
 * and store the page and the zoom and ask for a repaint; paintEvent then gives the PagePainter
 * that page, a scale and the sheet's corner. The document is held by reference, so it must outlive
 * the widget.
 */
#include "reports/PreviewPage.h"

#include "reports/PageText.h"
#include "reports/PreviewPageAccessible.h"

#include <QAccessible>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace reports {

PreviewPage::PreviewPage(const ReportDocument& document, QWidget* parent)
    : QWidget(parent), document_(document), painter_(document) {
    setObjectName(QStringLiteral("PreviewPage"));
    setAutoFillBackground(false);
    PreviewPageAccessible::Install();
}

double PreviewPage::DotsPerMm(double zoom) const {
    // At 96 dots per inch and zoom 1.0 this gives about 3.78 dots per mm, so a sheet 210 mm wide
    // becomes 794 pixels.
    return logicalDpiX() / 25.4 * zoom;
}

QSize PreviewPage::SheetPixels(double zoom) const {
    return {static_cast<int>(std::lround(document_.pageSize.width() * DotsPerMm(zoom))),
            static_cast<int>(std::lround(document_.pageSize.height() * DotsPerMm(zoom)))};
}

QSize PreviewPage::sizeHint() const {
    return SheetPixels(zoom_) + QSize(2 * kDesk, 2 * kDesk);
}

QStringList PreviewPage::Lines() const {
    return PageText::Lines(document_, page_);
}

void PreviewPage::SetPage(int page) {
    const int shown = page_;
    // Taken before page_ changes, since Lines() reads the current page.
    const QString before = QAccessible::isActive() ? Lines().join(u'\n') : QString();
    // The inner max keeps the upper bound at 0 for a document without pages.
    page_ = std::clamp(page, 0, std::max(0, document_.PageCount() - 1));
    update();
    // A screen reader hears of the new page's text.
    if (page_ != shown && QAccessible::isActive()) {
        QAccessibleTextUpdateEvent event(this, 0, before, Lines().join(u'\n'));
        QAccessible::updateAccessibility(&event);
    }
}

void PreviewPage::SetZoom(double zoom) {
    zoom_ = std::clamp(zoom, 0.1, 8.0);
    resize(sizeHint());
    updateGeometry();
    update();
}

void PreviewPage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0x80, 0x80, 0x80));
    const QSize sheet = SheetPixels(zoom_);
    const QPoint corner((width() - sheet.width()) / 2, kDesk);
    painter.fillRect(QRect(corner + QPoint(4, 4), sheet), QColor(0x50, 0x50, 0x50));
    painter.fillRect(QRect(corner, sheet), Qt::white);
    painter_.Paint(painter, page_, DotsPerMm(zoom_), corner);
}

} // namespace reports
