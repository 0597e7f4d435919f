// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/list_row_model.h"

#include <QPainter>
#include <QPixmap>
#include <QPolygonF>

#include "platform/file_names.h"

namespace lumiver {

namespace {

// Our own small folder pictures: the same on every desktop, and no icon
// theme to parse when the first directory list appears.
QIcon folderIcon(bool open) {
    QIcon icon;
    for (int size : {16, 32}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // The shapes below use a 16-unit grid. At size 32 the scale is 2, so the corner (1.5, 3.5)
        // lands on pixel position (3, 7).
        p.scale(size / 16.0, size / 16.0);
        p.setPen(QPen(QColor(120, 80, 0), 1));
        p.setBrush(QColor(230, 180, 60));
        p.drawPolygon(
            QPolygonF({{1.5, 3.5}, {6, 3.5}, {7.5, 5}, {14.5, 5}, {14.5, 13.5}, {1.5, 13.5}}));
        p.setBrush(open ? QColor(255, 220, 110) : QColor(245, 200, 80));
        if (open)
            p.drawPolygon(QPolygonF({{3.5, 7}, {15.5, 7}, {13.5, 13.5}, {1.5, 13.5}}));
        else
            p.drawRect(QRectF(1.5, 6.5, 13, 7));
        // Painting has to end before the pixmap is copied into the icon.
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

ListRowModel::ListRowModel(QObject* parent, bool folderIcons)
    : QAbstractListModel(parent), folderIcons_(folderIcons) {
    // Without folder icons both stay null, and data() returns nothing for the decoration.
    if (folderIcons_) {
        openIcon_ = folderIcon(true);
        closedIcon_ = folderIcon(false);
    }
}

void ListRowModel::setRows(std::vector<ListRow> rows) { replaceRows(std::move(rows)); }

// Swaps the new rows in and hands the old ones back, so the caller decides when they are
// destroyed; setRows() drops them at once. The swap sits between the reset calls, so views do not
// keep indexes into the old rows.
std::vector<ListRow> ListRowModel::replaceRows(std::vector<ListRow> rows) {
    beginResetModel();
    std::swap(rows_, rows);
    endResetModel();
    return rows;
}

int ListRowModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant ListRowModel::data(const QModelIndex& index, int role) const {
    // An index past the end, such as one kept from a longer list, gives an empty value instead of
    // reading outside rows_.
    if (!index.isValid() || index.row() >= int(rows_.size()))
        return {};
    const ListRow& row = rows_[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return displayName(row.name);
    case Qt::DecorationRole:
        if (folderIcons_)
            return row.open ? openIcon_ : closedIcon_;
        return {};
    case Qt::UserRole:
        // IndentDelegate reads this number to work out the row's indentation.
        return row.level;
    default:
        return {};
    }
}

} // namespace lumiver
