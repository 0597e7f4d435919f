// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/control.h"
#include "platform/folder_identity.h"

namespace lumiver {

class ListView;
class ListRowModel;

// A directory list: the chain of folders from "/" down to the current one,
// then the current folder's subfolders. A single click or the arrow keys only
// move the highlight; the other mouse buttons not even that. A primary
// double-click or Enter opens the entry and raises
// Change. A folder that cannot be opened leaves the list as it was and says why.
class DirListBox : public Control {
public:
    explicit DirListBox(Container& parent);

    // No trailing separator except at "/".
    const QString& path() const { return path_; }
    // The folder the list read at its path; unknown when it could not be read.
    const FolderId& folder() const { return folder_; }
    // Reads the folder at the path again, without raising Change; an
    // unreadable folder shows no subfolders.
    void refresh();
    // A drive text moves to that drive's current directory; anything else is a
    // folder path. Throws lumiver::Error, changing nothing, when it cannot be
    // read. Raises Change, before returning, when the path changes.
    void setPath(const QString& pathOrDrive);
    // Opens a folder as the user does, never taking "/" for the drive "/".
    void openFolder(const QString& path);
    void setColors(const QColor& back, const QColor& fore);

    Handler Change;

private:
    void open(int row);
    void show(const QString& path, std::vector<QString> subfolders);
    void moveTo(const QString& target, const QString& asked);
    // How the list is now, kept for a handler's undo.
    void keepForUndo();
    ListView* view() const;
    ListRowModel* model_;
    QString path_;
    FolderId folder_;
    std::vector<QString> rowPaths_;
};

} // namespace lumiver
