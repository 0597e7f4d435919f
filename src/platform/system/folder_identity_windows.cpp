// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/folder_identity.h"

#include <windows.h>

namespace lumiver {

// The volume's serial number and the folder's file index, read through a
// handle opened with backup semantics (the only way to open a folder).
FolderId folderIdOf(const QString& path) {
    const HANDLE handle =
        CreateFileW(reinterpret_cast<const wchar_t*>(path.utf16()), FILE_READ_ATTRIBUTES,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return {};
    BY_HANDLE_FILE_INFORMATION info;
    FolderId id;
    if (GetFileInformationByHandle(handle, &info) &&
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        id.device = info.dwVolumeSerialNumber;
        id.serial = (std::uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
        id.known = true;
    }
    CloseHandle(handle);
    return id;
}

bool stillTheFolder(const QString& path, const FolderId& id) {
    return !id.known || folderIdOf(path) == id;
}

} // namespace lumiver
