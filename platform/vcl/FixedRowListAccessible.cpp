/*
 * Presents a FixedRowList to screen readers as a list and as a table of one column. The view
 * reports its changes through TellCurrent and TellSelection, which name an entry by its row; the
 * entry itself is then fetched through child and cellAt, which makes a cell when it is first asked
 * for. Only the cells' ids are kept here, while the cells live in Qt's accessibility cache until
 * they are deleted by id. Counts, selection and focus are read from the view at each call.
 */
#include "vcl/FixedRowListAccessible.h"

#include "vcl/FixedRowList.h"
#include "vcl/FixedRowListCell.h"
#include "vcl/InstallAccessible.h"

#include <QComboBox>
#include <QItemSelectionModel>

namespace vcl {

FixedRowListAccessible::FixedRowListAccessible(FixedRowList* list)
    : QAccessibleWidget(list, QAccessible::List) {}

// The cells are registered with Qt under ids of their own and would outlive this interface if they
// were not deleted here.
FixedRowListAccessible::~FixedRowListAccessible() {
    Forget();
}

void FixedRowListAccessible::Install() {
    InstallAccessible<FixedRowList, FixedRowListAccessible>();
}

namespace {

// Tells of one entry of the list; the bridge finds the entry as the list's child of that number.
void Tell(FixedRowList* list, QAccessible::Event type, const QModelIndex& entry) {
    // An event carries only a row number, so an entry of another parent or column would be taken
    // for a different one.
    if (!entry.isValid() || entry.parent() != list->rootIndex() || entry.column() != 0)
        return;
    QAccessibleEvent event(list, type);
    event.setChild(entry.row());
    QAccessible::updateAccessibility(&event);
}

} // namespace

void FixedRowListAccessible::TellCurrent(FixedRowList* list, const QModelIndex& current) {
    if (QAccessible::isActive())
        Tell(list, QAccessible::Focus, current);
}

void FixedRowListAccessible::TellSelection(FixedRowList* list, const QItemSelection& selected,
                                           const QItemSelection& deselected) {
    if (!QAccessible::isActive())
        return;
    // One entry at a time is selected in a drop-down list, as in Qt's own.
    Tell(list, QAccessible::SelectionAdd, selected.indexes().value(0));
    // With nothing deselected, value(0) is an invalid index, which Tell drops; the same holds for
    // the selection above.
    Tell(list, QAccessible::SelectionRemove, deselected.indexes().value(0));
}

// For a missing name the parents are climbed one by one, since a combo box keeps its list inside a
// popup widget and not directly in itself.
QString FixedRowListAccessible::text(QAccessible::Text t) const {
    QString text = QAccessibleWidget::text(t);
    if (t != QAccessible::Name || !text.isEmpty())
        return text;
    // Unnamed of its own, the list takes the name of the box it drops down from.
    for (QWidget* owner = List()->parentWidget(); owner != nullptr; owner = owner->parentWidget())
        if (auto* box = qobject_cast<QComboBox*>(owner))
            if (QAccessibleInterface* named = QAccessible::queryAccessibleInterface(box))
                return named->text(QAccessible::Name);
    // No combo box stands above the list, so the name stays empty.
    return text;
}

FixedRowList* FixedRowListAccessible::List() const {
    return static_cast<FixedRowList*>(widget());
}

// Deleting by id destroys the cells, so a pointer that cellAt returned earlier must not be used
// after this.
void FixedRowListAccessible::Forget() const {
    for (const QAccessible::Id id : std::as_const(cells_))
        QAccessible::deleteAccessibleInterface(id);
    cells_.clear();
}

QAccessible::Role FixedRowListAccessible::role() const {
    return QAccessible::List;
}

int FixedRowListAccessible::rowCount() const {
    const FixedRowList* list = List();
    return list->model() ? list->model()->rowCount(list->rootIndex()) : 0;
}

int FixedRowListAccessible::columnCount() const {
    return rowCount() > 0 ? 1 : 0;
}

// In a single column a child's number is its row, so the row count serves here and child hands its
// index to cellAt as the row.
int FixedRowListAccessible::childCount() const {
    return rowCount();
}

QAccessibleInterface* FixedRowListAccessible::child(int index) const {
    return cellAt(index, 0);
}

QAccessibleInterface* FixedRowListAccessible::cellAt(int row, int column) const {
    // Without a model rowCount is 0, so this check also guards the use of the model below.
    if (row < 0 || row >= rowCount() || column != 0)
        return nullptr;
    // A cell kept from before tells of its own entry, which rows put in or taken out above it may
    // have moved: it is only taken if it is still at this row.
    if (const auto kept = cells_.constFind(row); kept != cells_.cend()) {
        // The cast gives null when Qt no longer has an interface under this id.
        const auto* cell = dynamic_cast<FixedRowListCell*>(QAccessible::accessibleInterface(*kept));
        if (cell && cell->isValid() && cell->Index().row() == row)
            return QAccessible::accessibleInterface(*kept);
        // If two rows were put in above row 5, its old cell now stands at row 7: it is dropped and
        // a new one is made for row 5.
        QAccessible::deleteAccessibleInterface(*kept);
        cells_.erase(kept);
    }
    FixedRowList* list = List();
    auto* cell = new FixedRowListCell(list, list->model()->index(row, 0, list->rootIndex()));
    // Registering hands the cell over to Qt, which is why it is later deleted by id and not with
    // delete.
    cells_.insert(row, QAccessible::registerAccessibleInterface(cell));
    return cell;
}

int FixedRowListAccessible::indexOfChild(const QAccessibleInterface* child) const {
    const auto* cell = dynamic_cast<const FixedRowListCell*>(child);
    // The validity check comes before Index() is read; a cell of another list, or one whose entry
    // is gone, gives -1.
    return cell && cell->isValid() && cell->table() == this ? cell->Index().row() : -1;
}

QAccessibleInterface* FixedRowListAccessible::childAt(int x, int y) const {
    const FixedRowList* list = List();
    // The point comes in screen coordinates, while indexAt expects those of the viewport.
    const QModelIndex index = list->indexAt(list->viewport()->mapFromGlobal(QPoint(x, y)));
    return index.isValid() ? cellAt(index.row(), 0) : nullptr;
}

QAccessibleInterface* FixedRowListAccessible::focusChild() const {
    const QModelIndex current = List()->currentIndex();
    return current.isValid() ? cellAt(current.row(), 0) : nullptr;
}

void* FixedRowListAccessible::interface_cast(QAccessible::InterfaceType type) {
    // Qt reaches the table methods only through this cast. The pointer must become the table base
    // before it turns into void*, because the two bases lie at different addresses in the object.
    if (type == QAccessible::TableInterface)
        return static_cast<QAccessibleTableInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

int FixedRowListAccessible::selectedCellCount() const {
    return static_cast<int>(selectedRows().size());
}

QList<QAccessibleInterface*> FixedRowListAccessible::selectedCells() const {
    QList<QAccessibleInterface*> cells;
    for (const int row : selectedRows())
        cells << cellAt(row, 0);
    return cells;
}

int FixedRowListAccessible::selectedRowCount() const {
    return static_cast<int>(selectedRows().size());
}

QList<int> FixedRowListAccessible::selectedRows() const {
    QList<int> rows;
    if (const QItemSelectionModel* selection = List()->selectionModel())
        for (const QModelIndex& index : selection->selectedRows())
            rows << index.row();
    return rows;
}

bool FixedRowListAccessible::isRowSelected(int row) const {
    const FixedRowList* list = List();
    return list->selectionModel() && list->selectionModel()->isRowSelected(row, list->rootIndex());
}

bool FixedRowListAccessible::selectRow(int row) {
    FixedRowList* list = List();
    if (row < 0 || row >= rowCount() || !list->selectionModel() ||
        list->selectionMode() == QAbstractItemView::NoSelection)
        return false;
    // The selection model does not know the view's mode: a plain Select in a single-selection list
    // would leave the old entry selected beside the new one.
    const auto how = list->selectionMode() == QAbstractItemView::SingleSelection
                         ? QItemSelectionModel::ClearAndSelect
                         : QItemSelectionModel::Select;
    list->selectionModel()->select(list->model()->index(row, 0, list->rootIndex()),
                                   how | QItemSelectionModel::Rows);
    return true;
}

bool FixedRowListAccessible::unselectRow(int row) {
    FixedRowList* list = List();
    if (row < 0 || row >= rowCount() || !list->selectionModel())
        return false;
    // The selection mode is not consulted, so even a single-selection list can end up with nothing
    // selected.
    list->selectionModel()->select(list->model()->index(row, 0, list->rootIndex()),
                                   QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    return true;
}

void FixedRowListAccessible::modelChange(QAccessibleTableModelChangeEvent*) {
    // The rows moved or went: the cells are made afresh as they are asked for.
    Forget();
}

} // namespace vcl
