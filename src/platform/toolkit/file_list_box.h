// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <vector>

#include "platform/system/folder_identity.h"
#include "platform/toolkit/control.h"
#include "platform/toolkit/list_row_model.h"

namespace lumiver {

class ListView;

// A file list: the names in one folder that match its pattern, no folders,
// no hidden names. A primary click on an entry, or a key that moves the
// selection (arrows, pages, Home, End, a typed first letter), selects and
// raises Click; the other mouse buttons and the wheel select nothing.
class FileListBox : public Control {
public:
    explicit FileListBox(Container& parent);
    ~FileListBox() override;

    // Wildcards joined by ";"; matched case-insensitively.
    void setPattern(const QString& pattern);
    const QString& pattern() const { return pattern_; }

    // The selected name without its folder, or empty.
    QString fileName() const;
    // Set to a folder path: points the list there. At the folder it already
    // shows it does nothing (no re-read, selection kept); elsewhere it reads
    // the folder with nothing selected. Set to a wildcard: a new pattern.
    // Set to a name in the list: selects it.
    void setFileName(const QString& value);

    const QString& path() const { return path_; }
    // The folder the entries were read from; unknown when none could be read.
    const FolderId& folder() const { return folder_; }
    int listCount() const;
    QString list(int index) const;
    int listIndex() const;
    // Selects the entry at `index` (-1: none) without raising Click: the
    // program restoring a selection, not the user making one. A name can hold
    // '*' or '?', so setFileName cannot always do this.
    void setListIndex(int index);
    // Reads the folder again; nothing selected afterwards.
    void refresh();
    void setColors(const QColor& back, const QColor& fore);

    Handler Click;

private:
    void read(const QString& directory);
    // Shows `rows` read from `folder` at `directory`, with nothing selected.
    void show(const QString& directory, const FolderId& folder, std::vector<ListRow> rows);
    // How the list is now, kept for a handler's undo: its selection (as
    // `row`), and its entries with the folder they came from (`rows`).
    void keepSelection(int row);
    void keepEntries(std::vector<ListRow> rows);
    ListView* view() const;
    ListRowModel* model_;
    QString path_;
    // Whether the list has read a folder (or tried to): it reads none before
    // its window loads.
    bool read_ = false;
    FolderId folder_;
    QString pattern_ = "*.*";
    std::vector<QByteArray> patterns_;
    // The selection as the program last knew it: what a click changed.
    int knownRow_ = -1;
};

} // namespace lumiver
