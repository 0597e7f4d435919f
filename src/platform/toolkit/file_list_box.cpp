// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/toolkit/file_list_box.h"

#include <QScrollBar>
#include <cerrno>

#include "platform/system/directory_reader.h"
#include "platform/system/error.h"
#include "platform/system/file_names.h"
#include "platform/system/progress.h"
#include "platform/system/volumes.h"
#include "platform/toolkit/folder_reading.h"
#include "platform/toolkit/list_row_model.h"
#include "platform/toolkit/list_view.h"
#include "platform/toolkit/palette.h"
#include "platform/toolkit/undo.h"
#include "platform/toolkit/window.h"

namespace lumiver {

FileListBox::FileListBox(Container& parent) : Control(parent, new ListView) {
    model_ = new ListRowModel(view(), false);
    view()->setModel(model_);
    view()->onUserSelect = [this] {
        // The click moved the selection before its handler runs; undone, the
        // list shows the entry selected before the click.
        dispatch(Click, [this, before = knownRow_] { keepSelection(before); });
        knownRow_ = listIndex();
    };
    adopt(view()->viewport());
    patterns_ = splitPatterns(pattern_);
    showPatterns(this, patterns_);
    // The list starts in the program's folder, taken and read when the
    // window loads, not while it is being built.
    window().whenLoading([this] {
        if (read_)
            return;
        path_ = normalizeDirectory(currentDirectory());
        try {
            refresh();
        } catch (const Cancelled&) {
            // The folder did not answer and the user stopped waiting: the
            // window opens on it, with this list empty.
            show(path_, {}, {});
            tellStartFolderDidNotAnswer(path_);
        }
    });
}

FileListBox::~FileListBox() { forgetPatterns(this); }

ListView* FileListBox::view() const { return static_cast<ListView*>(widget()); }

void FileListBox::setPattern(const QString& pattern) {
    pattern_ = pattern;
    patterns_ = splitPatterns(pattern);
    showPatterns(this, patterns_);
    // Before the window loads, the first reading takes the pattern along.
    if (read_)
        refresh();
}

void FileListBox::read(const QString& directory) {
    MatchingFiles files = readFilesWaiting(directory, patterns_);
    std::vector<ListRow> rows;
    rows.reserve(files.names.size());
    for (QString& n : files.names)
        rows.push_back({std::move(n), 0, false});
    show(directory, files.folder, std::move(rows));
}

void FileListBox::show(const QString& directory, const FolderId& folder,
                       std::vector<ListRow> rows) {
    keepSelection(listIndex());
    const bool keeping = undo::wanted(model_);
    std::vector<ListRow> before = model_->replaceRows(std::move(rows));
    if (keeping)
        keepEntries(std::move(before));
    path_ = directory;
    read_ = true;
    folder_ = folder;
    view()->setCurrentIndex(QModelIndex());
    view()->clearSelection();
    knownRow_ = -1;
}

// The selection and the entries are kept apart: a click changes only the
// selection, and keeping it must not cost a copy of every entry. Undone
// latest first, the entries come back before the selection among them.
void FileListBox::keepSelection(int row) {
    if (undo::wanted(this))
        undo::keep(this, [this, row, scrolled = view()->verticalScrollBar()->value()] {
            setListIndex(row);
            view()->verticalScrollBar()->setValue(scrolled);
        });
}

void FileListBox::keepEntries(std::vector<ListRow> rows) {
    undo::keep(model_, [this, rows = std::move(rows), path = path_, read = read_, folder = folder_,
                        pattern = pattern_, patterns = patterns_] {
        model_->setRows(rows);
        path_ = path;
        read_ = read;
        folder_ = folder;
        pattern_ = pattern;
        patterns_ = patterns;
        showPatterns(this, patterns_);
    });
}

QString FileListBox::fileName() const {
    const int i = listIndex();
    return i >= 0 ? model_->rows()[size_t(i)].name : QString();
}

int FileListBox::listIndex() const {
    const QModelIndexList selected = view()->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.front().row();
}

void FileListBox::setFileName(const QString& value) {
    // The cheap case first: re-pointing at the folder shown touches nothing,
    // not even the file system; the folder exactly as shown costs no copy.
    if (value == path_)
        return;
    const QString asFolder = normalizeDirectory(value);
    if (asFolder == path_)
        return;
    // A path is a folder, whatever characters its names hold ("we*ird"); a
    // bare wildcard is a pattern; a bare name selects that entry.
    if (!value.contains(u'/') && !value.contains(kSeparator)) {
        if (value.contains('*') || value.contains('?')) {
            setPattern(value);
            return;
        }
        for (int i = 0; i < int(model_->rows().size()); ++i) {
            if (model_->rows()[size_t(i)].name == value) {
                setListIndex(i);
                return;
            }
        }
        throw Error("File not found: '" + isolatedName(value).toStdString() + "'");
    }
    // The reading is the check: a path that is not a folder is not found.
    try {
        read(asFolder);
    } catch (const Error& e) {
        if (e.code() == ENOTDIR)
            throw Error("File not found: '" + isolatedName(value).toStdString() + "'");
        throw;
    }
}

void FileListBox::setListIndex(int index) {
    keepSelection(listIndex());
    if (index < 0 || index >= listCount()) {
        view()->setCurrentIndex(QModelIndex());
        view()->clearSelection();
        knownRow_ = -1;
        return;
    }
    view()->setCurrentIndex(model_->index(index));
    knownRow_ = index;
}

int FileListBox::listCount() const { return int(model_->rows().size()); }

QString FileListBox::list(int index) const {
    return index >= 0 && index < listCount() ? model_->rows()[size_t(index)].name : QString();
}

void FileListBox::refresh() {
    try {
        read(path_);
    } catch (const Error&) {
        // The folder went away: it holds nothing any more.
        show(path_, {}, {});
    }
}

void FileListBox::setColors(const QColor& back, const QColor& fore) {
    setPaletteColors(view(), {{QPalette::Base, back}, {QPalette::Text, fore}});
}

} // namespace lumiver
