// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/indent_delegate.h"

namespace lumiver {

void IndentDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                           const QModelIndex& index) const {
    QStyleOptionViewItem shifted(option);
    // Only the left edge moves, so the row gets narrower: level 3 starts 24 pixels in. Missing
    // level data reads as 0 and shifts nothing.
    shifted.rect.setLeft(option.rect.left() + index.data(Qt::UserRole).toInt() * kStep);
    QStyledItemDelegate::paint(painter, shifted, index);
}

QSize IndentDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    // Must grow by the same amount paint() shifts.
    s.rwidth() += index.data(Qt::UserRole).toInt() * kStep;
    return s;
}

} // namespace lumiver
