// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/folder_identity.h"

#include "platform/system/win32.h"

namespace lumiver {

// The volume's serial number and the file's index, from a handle on what the
// path reaches now (a link followed, as stat follows it).
FolderId folderIdOf(const QString& path) {
    if (path.isEmpty() || path.contains(QChar(0)))
        return {};
    const NoDiskBoxes quiet;
    const Handle handle = openForQuestions(widePath(path));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!handle.valid() || !::GetFileInformationByHandle(handle.get(), &info) ||
        !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return {};
    return {info.dwVolumeSerialNumber,
            (std::uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow, true};
}

bool stillTheFolder(const QString& path, const FolderId& id) {
    return !id.known || folderIdOf(path) == id;
}

} // namespace lumiver
