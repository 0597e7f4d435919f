// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractListModel>
#include <QIcon>
#include <vector>

namespace lumiver {

// Rows of a directory or file list. Names stay as decoded (lossless); the
// view shows a displayable copy. Kept flat and cheap so that folders with tens
// of thousands of entries fill quickly.
struct ListRow {
    QString name;
    int level = 0;     // indentation steps (directory lists)
    bool open = false; // open-folder icon (directory lists)
};

class ListRowModel : public QAbstractListModel {
public:
    // The folder pictures' size in logical pixels.
    static constexpr int kPictureSize = 16;
    // Rows enough that their memory matters once let go (some MiB).
    static constexpr int kManyRows = 4096;
    explicit ListRowModel(QObject* parent, bool folderIcons);
    void setRows(std::vector<ListRow> rows);
    // Sets the rows and hands back the ones shown before.
    std::vector<ListRow> replaceRows(std::vector<ListRow> rows);
    const std::vector<ListRow>& rows() const { return rows_; }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<ListRow> rows_;
    bool folderIcons_;
    QIcon openIcon_, closedIcon_;
};

} // namespace lumiver
