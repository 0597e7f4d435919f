// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>

#include "platform/system/file_identity.h"
#include "platform/system/folder_identity.h"
#include "platform/system/trash.h"

namespace lumiver {
class Progress;
}

namespace lumiver::fileservices {

// POSIX file services behind SystemServices. Paths are decoded names (see
// file_names.h); doubled separators count as one. Each throws lumiver::FileError
// (file_error.h) whose what() names the file and the system's reason.
//
// A known FolderId is the folder the path's last name must be looked up in:
// the service opens that folder, compares it, and then acts relative to the
// descriptor it compared, so a folder swapped for another (a link, a mount)
// is never touched. Unknown: the path is taken as it stands.
//
// A known FileIdentity is what the name was when the file was selected
// (fileDetails): the service compares the very entry it removes, or the
// very file it opened to copy, and when it is another file, or none, does
// nothing and fails with FileFailure::FileChanged.
//
// With a Progress, a service the user cancelled before it changes a file
// (a move to the trash, a removal) does nothing.

// The length (links followed) and identity of the named file. A name that
// reaches no file gives no length, and is not a failure: what it was is
// its identity. Throws for a folder that changed or is gone.
FileDetails fileDetails(const QString& path, const FolderId& folder = {});
// Moves the named entry to the desktop's trash; when no trash can take it,
// nothing is removed and the result says why (trash.h).
TrashResult moveToTrash(const QString& path, const FolderId& folder = {},
                        const FileIdentity& identity = {}, Progress* progress = nullptr);
// Removes the named entry for good: only once the user agreed.
void deleteForGood(const QString& path, const FolderId& folder = {},
                   const FileIdentity& identity = {}, Progress* progress = nullptr);
// With a Progress, the copy reports its bytes and stops on Cancel between
// chunks and before it names the copy, by throwing Cancelled, leaving
// nothing behind.
void copyFile(const QString& source, const QString& target, const FolderId& sourceFolder = {},
              const FolderId& targetFolder = {}, const FileIdentity& identity = {},
              Progress* progress = nullptr);

// Called from the copy loop with the bytes copied so far, after every chunk
// and before the copy is named. The program's own does nothing; a tool that
// must act at a known point of a copy (change the source, send a signal)
// links one of its own in its place.
void copyChunkDone(std::int64_t copied);

} // namespace lumiver::fileservices
