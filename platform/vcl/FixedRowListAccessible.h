#pragma once

#include <QAccessibleWidget>
#include <QHash>
#include <QItemSelection>

namespace vcl {

class FixedRowList;

// What a screen reader is told of a FixedRowList: a list whose items are its entries, named by the
// combo box it drops down from, as Qt tells of its own list views (whose interface Qt gives only to
// its own classes); the entry under the cursor is told as it moves. An item is made when it is
// asked for and kept until the rows change, so a long list costs nothing until its entries are
// read.
class FixedRowListAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit FixedRowListAccessible(FixedRowList* list);
    ~FixedRowListAccessible() override;

    // Makes Qt give every FixedRowList this interface; once per program is enough.
    static void Install();
    // The entry now under the cursor of a list that has the focus: it has the focus now.
    static void TellCurrent(FixedRowList* list, const QModelIndex& current);
    // The entries selected and no longer selected, the first of each.
    static void TellSelection(FixedRowList* list, const QItemSelection& selected,
                              const QItemSelection& deselected);

    QString text(QAccessible::Text t) const override;

    QAccessible::Role role() const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override;
    int selectedCellCount() const override;
    QList<QAccessibleInterface*> selectedCells() const override;
    QString columnDescription(int) const override { return {}; }
    QString rowDescription(int) const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override;
    int columnCount() const override;
    int rowCount() const override;
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override;
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override;
    bool selectRow(int row) override;
    bool selectColumn(int) override { return false; }
    bool unselectRow(int row) override;
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent* event) override;

private:
    FixedRowList* List() const;
    void Forget() const;

    mutable QHash<int, QAccessible::Id> cells_; // by row: the cells asked for so far
};

} // namespace vcl
