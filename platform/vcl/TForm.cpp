/*
 * A top-level window that keeps the outer position and size of its description, frame included,
 * and gives the focus to its controls by tab order. The constructor applies the description and
 * places the window with the margins known so far; the show and move events call ApplyOuterBounds
 * again, since the real frame may appear only after mapping. Controls enter through AddControl,
 * which keeps tabStops_ sorted, and Show and window activation walk that list when nothing has the
 * focus yet.
 */
#include "vcl/TForm.h"

#include "vcl/TApplication.h"
#include "vcl/TFormAccessible.h"

#include <QCloseEvent>
#include <QPalette>
#include <algorithm>

namespace vcl {
namespace {

QPalette::ColorRole RoleOf(TColor color) {
    switch (color) {
    case TColor::clWindow:
        return QPalette::Base;
    case TColor::clWindowText:
        return QPalette::WindowText;
    case TColor::clBtnFace:
        break;
    }
    return QPalette::Button;
}

} // namespace

TForm::TForm(const TFormProps& props) : QWidget(nullptr, Qt::Window), bounds_(props.bounds) {
    setObjectName(props.name);
    setWindowTitle(props.caption);
    // Set on the window itself, not taken over from the application; children inherit it.
    setLayoutDirection(props.biDiMode == TBiDiMode::bdRightToLeft ? Qt::RightToLeft
                                                                  : Qt::LeftToRight);
    setFont(props.font.ToQFont());
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, palette.color(RoleOf(props.color)));
    setPalette(palette);
    setAutoFillBackground(true);
    ApplyOuterBounds();
    TFormAccessible::Install();
}

TForm::~TForm() = default;

void TForm::AddControl(QWidget& control, const TControlProps& props) {
    control.setObjectName(props.name);
    control.setGeometry(props.bounds);
    if (props.font)
        control.setFont(props.font->ToQFont());
    if (props.tabOrder >= 0) {
        tabStops_.push_back({props.tabOrder, &control});
        ApplyTabOrder();
    }
}

void TForm::ApplyTabOrder() {
    // A stable sort keeps controls that share an order in the sequence in which they were added.
    std::stable_sort(tabStops_.begin(), tabStops_.end(),
                     [](const TabStop& a, const TabStop& b) { return a.order < b.order; });
    for (std::size_t i = 1; i < tabStops_.size(); ++i)
        QWidget::setTabOrder(tabStops_[i - 1].control, tabStops_[i].control);
}

void TForm::FocusFirstControl() {
    for (const TabStop& stop : tabStops_) {
        QWidget* control = stop.control;
        // isVisibleTo(this) disregards whether the form itself is on screen, so a control can be
        // chosen before the window shows.
        if (control->isEnabled() && control->isVisibleTo(this) &&
            control->focusPolicy() != Qt::NoFocus) {
            control->setFocus(Qt::ActiveWindowFocusReason);
            return;
        }
    }
}

void TForm::Show() {
    show();
    raise();
    activateWindow();
    if (focusWidget() == nullptr)
        FocusFirstControl();
}

void TForm::Close() {
    close();
}

bool TForm::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate && focusWidget() == nullptr)
        FocusFirstControl();
    return QWidget::event(event);
}

void TForm::closeEvent(QCloseEvent* event) {
    // Closing hides the window; closing the main window also ends the program.
    event->accept();
    if (Application != nullptr && Application->MainForm() == this)
        Application->Terminate();
}

void TForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    ApplyOuterBounds();
}

void TForm::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    // A window manager adds its frame after the window is mapped: keep the outer size as designed.
    ApplyOuterBounds();
}

void TForm::ApplyOuterBounds() {
    const QRect frame = frameGeometry();
    const QRect client = geometry();
    // QRect's right() and bottom() lie one pixel inside the true edge; both rectangles do so, and
    // the difference cancels it.
    const QMargins margins(client.left() - frame.left(), client.top() - frame.top(),
                           frame.right() - client.right(), frame.bottom() - client.bottom());
    // The move() below raises moveEvent, which comes back here: equal margins end that loop, and
    // also leave the window where the user drags it. Both members are therefore set before
    // resizing.
    if (boundsApplied_ && margins == appliedMargins_)
        return;
    boundsApplied_ = true;
    appliedMargins_ = margins;
    // A 215 x 164 window with margins of 4 at the sides and bottom and 30 on top gets a client
    // area of 207 x 130.
    resize(bounds_.width() - margins.left() - margins.right(),
           bounds_.height() - margins.top() - margins.bottom());
    move(bounds_.topLeft());
}

} // namespace vcl
