// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

namespace lumiver {

// What became of an entry given to the trash.
struct TrashResult {
    bool trashed = false;
    // When not trashed: why no trash could take it, a phrase that names the
    // trash and its fault ("the trash folder '/media/ana/JJ2/.Trash-1000'
    // belongs to another user"), names isolated for a sentence.
    QString refusal;
};

// What the desktop calls the place deleted files go, for a sentence:
// "Trash" on Linux desktops, "Recycle Bin" on Windows.
QString trashName();

} // namespace lumiver

namespace lumiver::trash {

// Moves one entry of a folder to the desktop's trash, in the layout that
// Linux desktops share (freedesktop.org's Trash), so that any file manager can
// restore it: the home trash for an entry on the same file system, else the
// trash at the top of the entry's own volume. The entry itself is moved (a
// link as a link, never its target) and its name stays the bytes it is.
// Where no trash can take it (a volume without a usable trash, a trash
// folder that is a link or another user's, a full trash, a move across
// mounts) nothing changes: the entry stays for the caller to ask about.
// Folders are refused.
//
// Throws lumiver::Error when the entry cannot be moved at all (gone, a
// folder, a read-only medium, a folder that will not give it up): what() is
// the reason alone (the caller names the file), code() the system's errno.
TrashResult moveToTrash(const QByteArray& path);
// The same for the entry `name` of an open folder (any descriptor that names
// the folder, O_PATH included).
TrashResult moveToTrash(int folderFd, const QByteArray& name);

} // namespace lumiver::trash
