/*
 * Shows the first column of a model as rows of equal height, with the scroll bar's value as the
 * number of the top row. Painting, hit testing, selection and scrolling turn row numbers into
 * pixels and back through that value and the row height. Changes to the rows, the model or the
 * root lead to Relayout, which sets the scroll range anew and repaints; for a hidden list this
 * waits until showEvent. The entry under the mouse is kept in hover_, which hover events and
 * scrolling set and painting reads.
 */
#include "vcl/FixedRowList.h"

#include "vcl/FixedRowListAccessible.h"

#include <QCursor>
#include <QHoverEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QShowEvent>
#include <algorithm>
#include <limits>

namespace vcl {

namespace {

// Heights far outside the viewport are kept well inside an int: rects built from them stay valid.
int Clamped(qint64 y) {
    // About 536 million either way, so adding a row's height to the result still fits an int.
    constexpr qint64 far = std::numeric_limits<int>::max() / 4;
    return static_cast<int>(std::clamp(y, -far, far));
}

} // namespace

// The height is held to at least 1 because RowsPerPage and RowNumber divide by it.
FixedRowList::FixedRowList(int rowHeight, QWidget* parent)
    : QAbstractItemView(parent), rowHeight_(std::max(1, rowHeight)) {
    setSelectionBehavior(SelectRows);
    setSelectionMode(SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FixedRowListAccessible::Install();
}

void FixedRowList::setModel(QAbstractItemModel* model) {
    // The old model's connections go first, or its changes would still lay out a list that no
    // longer shows it. Before the first model they are empty, and disconnecting them does nothing.
    for (const auto& connection : {removed_, moved_, layout_})
        disconnect(connection);
    QAbstractItemView::setModel(model);
    if (model) {
        // Removal is heard from the model itself because the view's own rowsAboutToBeRemoved comes
        // while the old row count still stands. Insertion needs no connection: the base class
        // calls rowsInserted.
        const auto relayout = [this] { Relayout(); };
        removed_ = connect(model, &QAbstractItemModel::rowsRemoved, this, relayout);
        moved_ = connect(model, &QAbstractItemModel::rowsMoved, this, relayout);
        layout_ = connect(model, &QAbstractItemModel::layoutChanged, this, relayout);
    }
    Relayout();
}

void FixedRowList::setRootIndex(const QModelIndex& index) {
    QAbstractItemView::setRootIndex(index);
    Relayout();
}

void FixedRowList::reset() {
    QAbstractItemView::reset();
    Relayout();
}

void FixedRowList::rowsInserted(const QModelIndex& parent, int start, int end) {
    QAbstractItemView::rowsInserted(parent, start, end);
    // Rows put in under another parent leave this list's count as it was.
    if (parent == rootIndex())
        Relayout();
}

void FixedRowList::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    // Without the focus nothing is told, or a screen reader would hear that the focus had moved
    // here.
    if (hasFocus())
        FixedRowListAccessible::TellCurrent(this, current);
    QAbstractItemView::currentChanged(current, previous);
}

void FixedRowList::selectionChanged(const QItemSelection& selected,
                                    const QItemSelection& deselected) {
    FixedRowListAccessible::TellSelection(this, selected, deselected);
    QAbstractItemView::selectionChanged(selected, deselected);
}

int FixedRowList::RowCount() const {
    return model() ? model()->rowCount(rootIndex()) : 0;
}

int FixedRowList::TopRow() const {
    return verticalScrollBar()->value();
}

int FixedRowList::RowsPerPage() const {
    // A row cut off at the bottom does not count: 105 pixels at 20 a row give 5. The minimum of 1
    // lets the page keys move even when the viewport is lower than one row.
    return std::max(1, viewport()->height() / rowHeight_);
}

qint64 FixedRowList::RowNumber(int y) const {
    // Rounded down: a point above the top row is in a row above it.
    const qint64 height = rowHeight_;
    // Integer division rounds towards zero, so a negative y needs its own formula. With rows 20
    // high, y = -1 and y = -20 both give -1, and y = -21 gives -2.
    const qint64 steps = y >= 0 ? y / height : -((-qint64{y} + height - 1) / height);
    return qint64{TopRow()} + steps;
}

int FixedRowList::RowAt(int y) const {
    const qint64 row = RowNumber(y);
    return row >= 0 && row < RowCount() ? static_cast<int>(row) : -1;
}

QModelIndex FixedRowList::Index(int row) const {
    // Needs a model: the callers first check for one, or for a row count above zero.
    return model()->index(row, 0, rootIndex());
}

QRect FixedRowList::Band(int first, int last) const {
    // With row 1 on top and rows 20 high, rows 2 to 4 reach from 20 to 80; a viewport 70 high cuts
    // that to 20 to 70.
    const qint64 top = (qint64{first} - TopRow()) * rowHeight_;
    const qint64 bottom = (qint64{last} + 1 - TopRow()) * rowHeight_;
    const int height = viewport()->height();
    const int y0 = static_cast<int>(std::clamp<qint64>(top, 0, height));
    const int y1 = static_cast<int>(std::clamp<qint64>(bottom, 0, height));
    // Rows wholly above or below the viewport have both ends clamped to the same edge, which gives
    // an empty rect.
    return y1 > y0 ? QRect(0, y0, viewport()->width(), y1 - y0) : QRect();
}

QModelIndex FixedRowList::indexAt(const QPoint& point) const {
    if (!model() || point.x() < 0 || point.x() >= viewport()->width())
        return {};
    const int row = RowAt(point.y());
    return row < 0 ? QModelIndex() : Index(row);
}

QRect FixedRowList::visualRect(const QModelIndex& index) const {
    // An index of another model, parent or column has no place in this list. A row that is merely
    // scrolled out does get a rect, outside the viewport.
    if (!index.isValid() || index.model() != model() || index.parent() != rootIndex() ||
        isIndexHidden(index))
        return {};
    const qint64 y = (qint64{index.row()} - TopRow()) * rowHeight_;
    return {0, Clamped(y), viewport()->width(), rowHeight_};
}

void FixedRowList::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (!index.isValid() || index.model() != model() || index.parent() != rootIndex())
        return;
    const int row = index.row();
    const int top = TopRow();
    const int page = RowsPerPage();
    int to = top;
    switch (hint) {
    case EnsureVisible:
        // With row 10 on top and 5 rows to a page, rows 10 to 14 move nothing, while row 15 makes
        // 11 the top row and so becomes the last whole row in sight.
        if (row < top)
            to = row;
        else if (row - top >= page)
            to = row - page + 1;
        break;
    case PositionAtTop:
        to = row;
        break;
    case PositionAtBottom:
        to = row - page + 1;
        break;
    case PositionAtCenter:
        // Counts the rows that fit above the centred one: a viewport of 100 with rows of 20 leaves
        // 80, half of that is 40, so 2 rows stand above it.
        to = row - std::max(0, viewport()->height() - rowHeight_) / 2 / rowHeight_;
        break;
    }
    verticalScrollBar()->setValue(to); // the scroll bar keeps it within the rows
}

int FixedRowList::sizeHintForRow(int) const {
    return rowHeight_;
}

int FixedRowList::sizeHintForColumn(int column) const {
    if (!model() || column != 0)
        return -1;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    int width = 0;
    // One row more than a page takes in the row cut off at the bottom. In an empty list last is
    // -1, the loop does not run and the width is 0.
    const int last = std::min(RowCount(), TopRow() + RowsPerPage() + 1) - 1;
    for (int row = TopRow(); row <= last; ++row) {
        const QModelIndex index = Index(row);
        width = std::max(width, itemDelegateForIndex(index)->sizeHint(option, index).width());
    }
    return width;
}

QModelIndex FixedRowList::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers) {
    const int rows = RowCount();
    if (rows == 0)
        return {};
    const QModelIndex current = currentIndex();
    // With no current entry, whichever key was pressed leads to the first row.
    if (!current.isValid())
        return Index(0);
    const int row = current.row();
    const int page = RowsPerPage();
    switch (cursorAction) {
    case MoveUp:
    case MovePrevious:
        return Index(std::max(0, row - 1));
    case MoveDown:
    case MoveNext:
        return Index(std::min(rows - 1, row + 1));
    case MovePageUp:
        return Index(std::max(0, row - page));
    case MovePageDown:
        return Index(static_cast<int>(std::min<qint64>(rows - 1, qint64{row} + page)));
    case MoveHome:
        return Index(0);
    case MoveEnd:
        return Index(rows - 1);
    // A single column has nothing to either side, so the current entry stays.
    case MoveLeft:
    case MoveRight:
        break;
    }
    return current;
}

int FixedRowList::horizontalOffset() const {
    return 0;
}

int FixedRowList::verticalOffset() const {
    return Clamped(qint64{TopRow()} * rowHeight_);
}

bool FixedRowList::isIndexHidden(const QModelIndex& index) const {
    return index.column() != 0;
}

void FixedRowList::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) {
    if (!model() || !selectionModel())
        return;
    // The rows the rectangle touches, held to the list.
    const QRect area = rect.normalized();
    // QRect's bottom() is the last pixel inside: a rectangle 20 high from y = 0 ends at 19 and,
    // with rows of 20, touches only the top row.
    const qint64 first = std::max<qint64>(0, RowNumber(area.top()));
    const qint64 last = std::min<qint64>(RowCount() - 1, RowNumber(area.bottom()));
    QItemSelection rows;
    if (first <= last)
        rows.select(Index(static_cast<int>(first)), Index(static_cast<int>(last)));
    // An empty selection is passed on as well: with a command that clears, a rectangle past the
    // last row deselects what was selected.
    selectionModel()->select(rows, command);
}

QRegion FixedRowList::visualRegionForSelection(const QItemSelection& selection) const {
    QRegion region;
    for (const QItemSelectionRange& range : selection) {
        // Only ranges that begin at column 0 cover something this list draws.
        if (!range.isValid() || range.parent() != rootIndex() || range.left() > 0)
            continue;
        region += Band(range.top(), range.bottom());
    }
    return region;
}

void FixedRowList::updateGeometries() {
    const int page = RowsPerPage();
    QScrollBar* bar = verticalScrollBar();
    bar->setSingleStep(1);
    bar->setPageStep(page);
    // The last possible top row still fills a page: 12 rows at 5 to a page give 0 to 7, so the end
    // shows rows 7 to 11. When rows have gone, setRange also pulls a value past the new end back.
    bar->setRange(0, std::max(0, RowCount() - page));
    horizontalScrollBar()->setRange(0, 0);
    QAbstractItemView::updateGeometries();
}

void FixedRowList::Relayout() {
    // Laid out when it is shown: a change of the scroll range posts an event (the scroll area
    // hears of it queued), and so does Qt's geometry update, which for every entry added to a
    // box while its list is hidden tripled the cost of adding it.
    if (!isVisible())
        return;
    updateGeometries();
    viewport()->update();
}

// Makes up for the Relayout calls that returned early while the list was hidden; Qt marks a widget
// visible before it sends this event.
void FixedRowList::showEvent(QShowEvent* event) {
    QAbstractItemView::showEvent(event);
    Relayout();
}

void FixedRowList::initViewItemOption(QStyleOptionViewItem* option) const {
    QAbstractItemView::initViewItemOption(option);
    // As a table draws its cells: the selection fills the whole row.
    option->showDecorationSelected = true;
}

// Scrolling by key or wheel moves the rows under a mouse that stays still, so the hovered entry is
// looked up again from the cursor's position.
void FixedRowList::scrollContentsBy(int, int) {
    // The scroll bar counts rows: the few rows in sight are drawn afresh.
    if (viewport()->underMouse())
        hover_ = indexAt(viewport()->mapFromGlobal(QCursor::pos()));
    viewport()->update();
}

bool FixedRowList::viewportEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
    case QEvent::HoverLeave: {
        const QModelIndex under =
            event->type() == QEvent::HoverLeave
                ? QModelIndex()
                : indexAt(static_cast<QHoverEvent*>(event)->position().toPoint());
        // Only the row left and the row entered are repainted. The old row's rect must be taken
        // before hover_ is overwritten, or its highlight would stay on the screen.
        if (under != hover_) {
            viewport()->update(visualRect(hover_));
            viewport()->update(visualRect(under));
            hover_ = under;
        }
        break;
    }
    default:
        break;
    }
    return QAbstractItemView::viewportEvent(event);
}

void FixedRowList::paintEvent(QPaintEvent* event) {
    if (!model())
        return;
    const int rows = RowCount();
    const QRect area = event->rect();
    int first = RowAt(std::max(0, area.top()));
    if (first < 0)
        return; // below the last row: only the background, which the viewport fills
    // A bottom edge past the last row gives -1, and painting then runs to the end of the list.
    int last = RowAt(area.bottom());
    if (last < 0)
        last = rows - 1;

    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const bool enabled = option.state & QStyle::State_Enabled;
    const QModelIndex current = currentIndex();
    const bool focus = (hasFocus() || viewport()->hasFocus()) && current.isValid();
    const QItemSelectionModel* selection = selectionModel();
    QPainter painter(viewport());
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = Index(row);
        // Each row starts from a fresh copy, so that flags set for one row do not carry over to
        // the next.
        QStyleOptionViewItem item = option;
        item.rect = visualRect(index);
        if (selection && selection->isSelected(index))
            item.state |= QStyle::State_Selected;
        // As a persistent index, hover_ follows its entry when rows are put in above it and turns
        // invalid when the entry is removed.
        if (index == hover_)
            item.state |= QStyle::State_MouseOver;
        // In a disabled list the copied option already says so; only in an enabled one can single
        // entries differ.
        if (enabled) {
            const bool itemEnabled = model()->flags(index) & Qt::ItemIsEnabled;
            if (!itemEnabled)
                item.state &= ~QStyle::State_Enabled;
            item.palette.setCurrentColorGroup(itemEnabled ? QPalette::Normal : QPalette::Disabled);
        }
        if (focus && index == current)
            item.state |= QStyle::State_HasFocus;
        // Stripes go by the row's number in the model, so they stay with their entries when the
        // list scrolls.
        if (alternatingRowColors() && row % 2 == 1)
            item.features |= QStyleOptionViewItem::Alternate;
        // The row's background comes first, since the delegate draws the entry over it.
        style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &item, &painter, this);
        itemDelegateForIndex(index)->paint(&painter, item, index);
    }
}

} // namespace vcl
