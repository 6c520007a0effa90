/*
 * Answers questions about one entry by asking the list and the model at the time of the call, so
 * no text, place or state is stored that could grow old. Since the list or the row may be gone by
 * then, text, rect, state and isSelected go through isValid first.
 */
#include "vcl/FixedRowListCell.h"

#include "vcl/FixedRowList.h"

#include <QItemSelectionModel>
#include <QWindow>

namespace vcl {

FixedRowListCell::FixedRowListCell(FixedRowList* list, const QModelIndex& index)
    : list_(list), index_(index) {}

bool FixedRowListCell::isValid() const {
    // The last test catches a list that was given another model while the old one, and the index
    // into it, live on.
    return list_ && index_.isValid() && index_.model() == list_->model();
}

QWindow* FixedRowListCell::window() const {
    return list_ ? list_->window()->windowHandle() : nullptr;
}

QAccessibleInterface* FixedRowListCell::parent() const {
    return list_ ? QAccessible::queryAccessibleInterface(list_.data()) : nullptr;
}

QString FixedRowListCell::text(QAccessible::Text t) const {
    if (!isValid())
        return {};
    switch (t) {
    case QAccessible::Name: {
        // A text the model supplies for screen readers wins; without one the entry is named by
        // what it displays.
        const QString spoken = index_.data(Qt::AccessibleTextRole).toString();
        return spoken.isEmpty() ? index_.data(Qt::DisplayRole).toString() : spoken;
    }
    case QAccessible::Description:
        return index_.data(Qt::AccessibleDescriptionRole).toString();
    default:
        return {};
    }
}

QRect FixedRowListCell::rect() const {
    if (!isValid())
        return {};
    // Cut to the viewport, so a row half in sight reports only the part that shows, and a row out
    // of sight reports an empty rectangle.
    const QRect place = list_->visualRect(index_).intersected(list_->viewport()->rect());
    return place.isEmpty() ? QRect()
                           : QRect(list_->viewport()->mapToGlobal(place.topLeft()), place.size());
}

QAccessible::State FixedRowListCell::state() const {
    QAccessible::State state;
    if (!isValid()) {
        // The other flags need a live list and index, so an invalid cell reports this one alone.
        state.invalid = true;
        return state;
    }
    const QRect place = list_->visualRect(index_);
    if (!list_->isVisible() || !list_->viewport()->rect().intersects(place))
        state.invisible = state.offscreen = true;
    const Qt::ItemFlags flags = index_.flags();
    if (flags & Qt::ItemIsSelectable) {
        state.selectable = true;
        state.focusable = true;
    }
    if (!(flags & Qt::ItemIsEnabled))
        state.disabled = true;
    state.selected = isSelected();
    // The current entry is active even when the list lacks the keyboard focus, but focused only
    // when the list has it.
    if (list_->currentIndex() == index_) {
        state.active = true;
        state.focused = list_->hasFocus();
    }
    return state;
}

void* FixedRowListCell::interface_cast(QAccessible::InterfaceType type) {
    return type == QAccessible::TableCellInterface
               ? static_cast<QAccessibleTableCellInterface*>(this)
               : nullptr;
}

bool FixedRowListCell::isSelected() const {
    return isValid() && list_->selectionModel() && list_->selectionModel()->isSelected(index_);
}

} // namespace vcl
