/*
 * Takes an entry's width from the standard delegate's size hint and replaces the height with the
 * one given at construction.
 */
#include "vcl/FixedHeightDelegate.h"

namespace vcl {

FixedHeightDelegate::FixedHeightDelegate(int height, QObject* parent)
    : QStyledItemDelegate(parent), height_(height) {}

QSize FixedHeightDelegate::sizeHint(const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    return {QStyledItemDelegate::sizeHint(option, index).width(), height_};
}

} // namespace vcl
