#pragma once

#include <QStyledItemDelegate>

namespace vcl {

// Draws a list's entries as usual, each one line of the designed height: set once for the whole
// list rather than on every entry, so that a list of many entries fills quickly.
class FixedHeightDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    FixedHeightDelegate(int height, QObject* parent);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    int height_;
};

} // namespace vcl
