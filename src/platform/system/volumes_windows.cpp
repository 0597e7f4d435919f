// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/volumes.h"

#include <optional>
#include <string>

#include <windows.h>

#include "platform/system/start_folder.h"

namespace lumiver {

// The drive letters, each with its label; a drive whose volume does not
// answer (an empty card reader) is not ready. Roots are "c:/" in the
// program's own separators. (The drive texts and network shares' names of
// the Windows drive list are still to come.)
std::vector<Volume> readSystemVolumes() {
    std::vector<Volume> volumes;
    const DWORD bits = GetLogicalDrives();
    // No error box for a drive with no medium.
    const UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS);
    for (int i = 0; i < 26; ++i) {
        if (!(bits & (1u << i)))
            continue;
        const wchar_t letter = wchar_t(L'a' + i);
        const std::wstring root{letter, L':', L'\\'};
        wchar_t label[MAX_PATH + 1] = {};
        Volume v;
        v.root = QString(QChar(letter)) + ":/";
        v.ready = GetVolumeInformationW(root.c_str(), label, MAX_PATH + 1, nullptr, nullptr,
                                        nullptr, nullptr, 0);
        v.label = QString::fromWCharArray(label);
        volumes.push_back(v);
    }
    SetErrorMode(previous);
    return volumes;
}

namespace {

std::optional<QString>& startDirectory() {
    static std::optional<QString> cwd;
    return cwd;
}

} // namespace

const QString& currentDirectory() {
    std::optional<QString>& cwd = startDirectory();
    if (!cwd) {
        QString here = workingFolder();
        cwd = here.isEmpty() ? QStringLiteral("c:/") : here.replace(u'\\', u'/');
    }
    return *cwd;
}

void setCurrentDirectory(const QString& path) {
    if (path.isEmpty())
        startDirectory().reset();
    else
        startDirectory() = path;
}

} // namespace lumiver
