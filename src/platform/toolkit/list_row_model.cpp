// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/toolkit/list_row_model.h"

#include <QImage>
#include <QPixmap>

#include "platform/system/file_names.h"
#include "platform/system/memory.h"

namespace lumiver {

namespace {

// Our own small folder pictures, 16 x 16 as the old directory list's, drawn
// pixel by pixel: the same on every desktop, sharp at 16 pixels, and no icon
// theme to parse when the first directory list appears. At twice the pixels
// each one becomes a square of four.
//   O outline, L light edge, Y folder, S shade, F the open folder's front
constexpr const char* kClosedFolder[ListRowModel::kPictureSize] = {
    "................", "................", "..OOOO..........", ".OLYYLO.........",
    "OLYYYYLOOOOOOO..", "OLLLLLLLLLLLLLO.", "OLYYYYYYYYYYYSO.", "OLYYYYYYYYYYYSO.",
    "OLYYYYYYYYYYYSO.", "OLYYYYYYYYYYYSO.", "OLYYYYYYYYYYYSO.", "OLYYYYYYYYYYYSO.",
    "OSSSSSSSSSSSSSO.", "OOOOOOOOOOOOOOO.", "................", "................",
};
constexpr const char* kOpenFolder[ListRowModel::kPictureSize] = {
    "................", "................", "..OOOO..........", ".OLYYLO.........",
    "OLYYYYLOOOOOOO..", "OLYYYYYYYYYYYSO.", "OLYOOOOOOOOOOOOO", "OLYOLLLLLLLLLLLO",
    "OLOLFFFFFFFFFFO.", "OLOLFFFFFFFFFFO.", "OOLFFFFFFFFFFO..", "OOLFFFFFFFFFFO..",
    "OLFFFFFFFFFFO...", "OOOOOOOOOOOOO...", "................", "................",
};

QRgb pictureColour(char c) {
    switch (c) {
    case 'O':
        return qRgb(96, 72, 8);
    case 'L':
        return qRgb(255, 240, 168);
    case 'Y':
        return qRgb(232, 192, 64);
    case 'S':
        return qRgb(184, 136, 24);
    case 'F':
        return qRgb(255, 220, 112);
    default:
        return qRgba(0, 0, 0, 0);
    }
}

QIcon folderIcon(const char* const (&rows)[ListRowModel::kPictureSize]) {
    constexpr int n = ListRowModel::kPictureSize;
    QImage image(n, n, QImage::Format_ARGB32);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            image.setPixel(x, y, pictureColour(rows[y][x]));
    QIcon icon;
    // A selected row shows the picture as it is, without the style's tint.
    for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Selected}) {
        icon.addPixmap(QPixmap::fromImage(image), mode);
        icon.addPixmap(QPixmap::fromImage(image.scaled(2 * n, 2 * n)), mode);
    }
    return icon;
}

} // namespace

ListRowModel::ListRowModel(QObject* parent, bool folderIcons)
    : QAbstractListModel(parent), folderIcons_(folderIcons) {
    if (folderIcons_) {
        openIcon_ = folderIcon(kOpenFolder);
        closedIcon_ = folderIcon(kClosedFolder);
    }
}

void ListRowModel::setRows(std::vector<ListRow> rows) { replaceRows(std::move(rows)); }

std::vector<ListRow> ListRowModel::replaceRows(std::vector<ListRow> rows) {
    beginResetModel();
    std::swap(rows_, rows);
    endResetModel();
    // Rows of a large folder, once let go, are given back to the system.
    if (rows.size() >= std::size_t(kManyRows))
        giveFreedMemoryBackSoon();
    return rows;
}

int ListRowModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant ListRowModel::data(const QModelIndex& index, int role) const {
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
        return row.level;
    default:
        return {};
    }
}

} // namespace lumiver
