#pragma once

#include <QAccessibleInterface>
#include <QPersistentModelIndex>
#include <QPointer>

namespace vcl {

class FixedRowList;

// One entry of a FixedRowList as a screen reader is told of it: a list item named by its text.
class FixedRowListCell : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    FixedRowListCell(FixedRowList* list, const QModelIndex& index);

    // The entry it tells of: invalid once its row is gone.
    const QPersistentModelIndex& Index() const { return index_; }

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    bool isSelected() const override;
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return 0; }
    // Follows the entry when rows above it come or go, and is -1 once the entry is gone.
    int rowIndex() const override { return index_.row(); }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    // The list's own interface serves as both parent and table.
    QAccessibleInterface* table() const override { return parent(); }

private:
    // Becomes null when the list is destroyed; the cell does not own it.
    QPointer<FixedRowList> list_;
    // Must be persistent: the table compares its row with the one asked for to tell whether a kept
    // cell has moved.
    QPersistentModelIndex index_;
};

} // namespace vcl
