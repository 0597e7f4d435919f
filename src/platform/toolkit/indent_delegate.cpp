// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/toolkit/indent_delegate.h"

#include <algorithm>

#include "platform/toolkit/list_row_model.h"

namespace lumiver {

// Sizes and paints rows indented by the level the model gives under Qt::UserRole. paint and
// sizeHint must use the same indent, or the reported width would not fit what is drawn.
void IndentDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    if (option->features & QStyleOptionViewItem::HasDecoration)
        option->decorationSize = QSize(ListRowModel::kPictureSize, ListRowModel::kPictureSize);
}

void IndentDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                           const QModelIndex& index) const {
    QStyleOptionViewItem shifted(option);
    // Level 3 moves the left edge by 3 * 8 = 24 pixels; setLeft keeps the right edge, so the row
    // narrows. A row without a level counts as 0.
    shifted.rect.setLeft(option.rect.left() + index.data(Qt::UserRole).toInt() * kStep);
    QStyledItemDelegate::paint(painter, shifted, index);
}

QSize IndentDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    s.rwidth() += index.data(Qt::UserRole).toInt() * kStep;
    s.setHeight(std::max(option.fontMetrics.height(), ListRowModel::kPictureSize));
    return s;
}

} // namespace lumiver
