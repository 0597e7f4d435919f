// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/system/folder_identity.h"
#include "platform/toolkit/control.h"

#include <vector>

namespace lumiver {

class DriveListBox;
class ListView;
class ListRowModel;
struct Volume;

// A directory list: the chain of folders from its drive's root down to the
// current one, then the current folder's subfolders. A single click or the
// arrow keys only move the highlight; the other mouse buttons not even that.
// A primary double-click or Enter opens the entry and raises Change. A folder
// that cannot be opened leaves the list as it was and says why.
//
// A subfolder may be another volume's mount point: opening it moves the list
// onto that volume, its chain then starts at that volume's root, and the
// drive list the list goes with shows that drive (without its Change), so
// that the two never name different volumes and picking any other drive
// moves the list again.
class DirListBox : public Control {
public:
    explicit DirListBox(Container& parent);
    // A directory list that keeps `drive` showing the drive it is on.
    DirListBox(Container& parent, DriveListBox& drive);

    // No trailing separator except at "/".
    const QString& path() const { return path_; }
    // The folder the list read at its path; unknown when it could not be read.
    const FolderId& folder() const { return folder_; }
    // Reads the folder at the path again, without raising Change; an
    // unreadable folder shows no subfolders.
    void refresh();
    // Moves to the drive's current directory, as setting the path to a drive
    // text does. Throws lumiver::Error, changing nothing, when the drive
    // cannot be read: not ready, no longer mounted (judged by the mount table
    // read afresh, whether or not a folder of that name remains), or its root
    // cannot be listed. Raises Change, before returning, when the path changes.
    void setDrive(const Volume& drive);
    // Opens a folder as the user does. Throws lumiver::Error, changing
    // nothing, when it cannot be read.
    void openFolder(const QString& path);
    void setColors(const QColor& back, const QColor& fore);

    Handler Change;

private:
    void open(int row);
    void show(const QString& path, std::vector<QString> subfolders);
    void moveTo(const QString& target, const QString& asked);
    void checkDrivesAgainst(const QString& target, const FolderId& read) const;
    // How the list is now, kept for a handler's undo.
    void keepForUndo();
    ListView* view() const;
    DriveListBox* drive_ = nullptr;
    ListRowModel* model_;
    QString path_;
    FolderId folder_;
    std::vector<QString> rowPaths_;
};

} // namespace lumiver
