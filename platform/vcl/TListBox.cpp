/*
 * A single-selection list that keeps lines in the order added, with a fixed row height where the
 * description gives one above 0.
 */
#include "vcl/TListBox.h"

#include "vcl/TForm.h"

namespace vcl {

TListBox::TListBox(TForm* owner, const TControlProps& props)
    : QListWidget(owner), itemHeight_(props.itemHeight) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSortingEnabled(false);
    setUniformItemSizes(itemHeight_ > 0);
    owner->AddControl(*this, props);
}

void TListBox::AddItem(const QString& line) {
    addItem(line);
    if (itemHeight_ > 0)
        item(count() - 1)->setSizeHint(QSize(0, itemHeight_));
}

// The index must lie between 0 and count() - 1, since the item is read without a check.
QString TListBox::Item(int index) const {
    return item(index)->text();
}

QStringList TListBox::Items() const {
    QStringList lines;
    for (int i = 0; i < count(); ++i)
        lines << item(i)->text();
    return lines;
}

} // namespace vcl
