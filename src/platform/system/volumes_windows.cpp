// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/file_names.h"
#include "platform/system/volumes.h"
#include "platform/system/win32.h"

#include <winnetwk.h>

namespace lumiver {

// "c:", "d: [JJ2DISK]", "z: [games]".
QString Volume::text() const {
    QString name = root;
    if (name.endsWith(kSeparator))
        name.chop(1);
    return label.isEmpty() ? name : name + " [" + label + "]";
}

namespace {

// A network drive's share: the last step of the name it is connected to
// ("\\server\games" gives "games"); not ready when Windows remembers the
// drive but is not connected to it. Asks the mapping alone, not the share,
// so that a server that does not answer holds no one.
void describeNetworkDrive(const std::wstring& letter, Volume& volume) {
    std::wstring remote(MAX_PATH, L'\0');
    DWORD size = DWORD(remote.size());
    DWORD result = ::WNetGetConnectionW(letter.c_str(), remote.data(), &size);
    if (result == ERROR_MORE_DATA) {
        remote.resize(size);
        result = ::WNetGetConnectionW(letter.c_str(), remote.data(), &size);
    }
    if (result == ERROR_CONNECTION_UNAVAIL) {
        volume.ready = false;
        return;
    }
    if (result != NO_ERROR)
        return;
    const QString name = fromWide(remote.c_str(), qsizetype(std::wcslen(remote.c_str())));
    volume.label = name.section(u'\\', -1, -1, QString::SectionSkipEmpty);
}

// A local drive's label; not ready when it has no medium (an empty card
// reader or disc drive).
void describeLocalDrive(const std::wstring& root, Volume& volume) {
    wchar_t label[MAX_PATH + 1] = {};
    if (::GetVolumeInformationW(root.c_str(), label, MAX_PATH + 1, nullptr, nullptr, nullptr,
                                nullptr, 0)) {
        volume.label = fromWide(label, qsizetype(std::wcslen(label)));
        return;
    }
    const DWORD error = ::GetLastError();
    if (error == ERROR_NOT_READY || error == ERROR_NO_MEDIA_IN_DRIVE ||
        error == ERROR_UNRECOGNIZED_MEDIA || error == ERROR_INVALID_DRIVE)
        volume.ready = false;
}

} // namespace

std::vector<Volume> readSystemVolumes() {
    const NoDiskBoxes quiet;
    std::wstring buffer(128, L'\0');
    DWORD n = ::GetLogicalDriveStringsW(DWORD(buffer.size()), buffer.data());
    if (n > buffer.size()) {
        buffer.resize(n);
        n = ::GetLogicalDriveStringsW(DWORD(buffer.size()), buffer.data());
    }
    std::vector<Volume> out;
    // "C:\", "D:\" ... each ended by a null, the list by another.
    for (const wchar_t* at = buffer.c_str(); n && *at; at += std::wcslen(at) + 1) {
        const std::wstring root(at);
        if (root.size() < 2 || root[1] != L':')
            continue;
        Volume volume{normalizeDirectory(fromWide(root)), {}, true};
        if (::GetDriveTypeW(root.c_str()) == DRIVE_REMOTE)
            describeNetworkDrive(root.substr(0, 2), volume);
        else
            describeLocalDrive(root, volume);
        out.push_back(std::move(volume));
    }
    return out;
}

QString processDirectory() {
    DWORD error = 0;
    const QString folder = systemWorkingFolder(error);
    return folder.isEmpty() ? rootOf(folder) : normalizeDirectory(folder);
}

} // namespace lumiver
