// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/folder_identity.h"

#include "platform/system/file_names.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumiver {

// Takes a folder's identity from stat, links followed, and compares it afresh on each check.
FolderId folderIdOf(const QString& path) {
    const QByteArray native = nativePath(path);
    struct stat st {};
    // A NUL inside the path would end it early for stat, which could then identify another folder.
    if (native.isEmpty() || native.contains('\0') || ::stat(native.constData(), &st) != 0 ||
        !S_ISDIR(st.st_mode))
        return {};
    return {std::uint64_t(st.st_dev), std::uint64_t(st.st_ino), true};
}

bool stillTheFolder(const QString& path, const FolderId& id) {
    // A path that is gone gives known false, so it never equals a known id.
    return !id.known || folderIdOf(path) == id;
}

} // namespace lumiver
