// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>

#include "platform/folder_identity.h"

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
std::int64_t fileLength(const QString& path, const FolderId& folder = {});
// With a Progress, a delete the user cancelled before it acts does nothing.
void deleteFile(const QString& path, const FolderId& folder = {}, Progress* progress = nullptr);
// With a Progress, the copy reports its bytes and stops on Cancel between
// chunks and before it names the copy, by throwing Cancelled, leaving
// nothing behind.
void copyFile(const QString& source, const QString& target, const FolderId& sourceFolder = {},
              const FolderId& targetFolder = {}, Progress* progress = nullptr);

// Called from the copy loop with the bytes copied so far, after every chunk
// and before the copy is named. The program's own does nothing; a tool that
// must act at a known point of a copy (change the source, send a signal)
// links one of its own in its place.
void copyChunkDone(std::int64_t copied);

} // namespace lumiver::fileservices
