// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

namespace lumiver::trash {

enum class Disposal { Trashed, Removed };

// Moves one entry of a folder to the desktop's trash, in the layout that
// Linux desktops share (freedesktop.org's Trash), so that any file manager can
// restore it: the home trash for an entry on the same file system, else the
// trash at the top of the entry's own volume. The entry itself is moved (a
// link as a link, never its target) and its name stays the bytes it is.
// Where no trash can take it (a read-only medium, a volume without a usable
// trash, a move across file systems) the entry is removed instead: for the
// caller it is gone either way. Folders are refused.
//
// Throws lumiver::Error when the entry is still there: what() is the reason
// alone (the caller names the file), code() the system's errno.
Disposal moveToTrashOrDelete(const QByteArray& path);
// The same for the entry `name` of an open folder (any descriptor that names
// the folder, O_PATH included).
Disposal moveToTrashOrDelete(int folderFd, const QByteArray& name);

} // namespace lumiver::trash
