// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/file_services.h"

#include "platform/system/not_available.h"

namespace lumiver::fileservices {

// Stubs until the Win32 file services are written: each fails with a
// sentence and touches nothing.
FileDetails fileDetails(const QString&, const FolderId&) { notAvailable("Reading a file's size"); }

TrashResult moveToTrash(const QString&, const FolderId&, const FileIdentity&, Progress*) {
    notAvailable("Deleting into the Recycle Bin");
}

void deleteForGood(const QString&, const FolderId&, const FileIdentity&, Progress*) {
    notAvailable("Deleting files");
}

void copyFile(const QString&, const QString&, const FolderId&, const FolderId&, const FileIdentity&,
              Progress*) {
    notAvailable("Copying files");
}

// The program's own does nothing; weak, so that a tool's own takes its place.
__attribute__((weak)) void copyChunkDone(std::int64_t) {}

} // namespace lumiver::fileservices
