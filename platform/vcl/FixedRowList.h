#pragma once

#include <QAbstractItemView>
#include <QPersistentModelIndex>

namespace vcl {

// A one-column list whose rows all have one height: the drop-down list of a combo box. Every
// place follows from a row's number and the height, so the view keeps nothing per row and works
// only on the rows in sight, however many the model holds (a table's header keeps an entry for
// every row, a list view asks about every row before it draws). The scroll bar moves by whole
// rows. The item delegate and the style draw the entries, as in any item view.
class FixedRowList : public QAbstractItemView {
    Q_OBJECT

public:
    FixedRowList(int rowHeight, QWidget* parent);

    int RowHeight() const { return rowHeight_; }

    void setModel(QAbstractItemModel* model) override;
    void setRootIndex(const QModelIndex& index) override;
    void reset() override;

    QModelIndex indexAt(const QPoint& point) const override;
    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    int sizeHintForRow(int row) const override;
    // The widest of the rows in sight: a view that measured every row would read them all.
    int sizeHintForColumn(int column) const override;

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex& index) const override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void updateGeometries() override;
    void showEvent(QShowEvent* event) override;
    void initViewItemOption(QStyleOptionViewItem* option) const override;

    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    // Each tells a screen reader, as Qt's own lists do (FixedRowListAccessible).
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected,
                          const QItemSelection& deselected) override;
    void scrollContentsBy(int dx, int dy) override;
    void paintEvent(QPaintEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    int RowCount() const;
    int TopRow() const;
    // Whole rows that fit in the viewport, at least one.
    int RowsPerPage() const;
    // The number of the row at a height of the viewport, counted from the first row whether or
    // not the list has it; RowAt is that row, or -1 past either end of the list.
    qint64 RowNumber(int y) const;
    int RowAt(int y) const;
    QModelIndex Index(int row) const;
    // The viewport's band from the top of one row to the bottom of another, clipped to the
    // viewport so that far rows do not overflow.
    QRect Band(int first, int last) const;
    void Relayout();

    int rowHeight_;
    QPersistentModelIndex hover_;
    QMetaObject::Connection removed_, moved_, layout_;
};

} // namespace vcl
