// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/start_folder.h"

#include <string>

#include <windows.h>

#include "platform/system/file_names.h"

namespace lumiver {

namespace {

std::string reason(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return "No such file or directory";
    case ERROR_ACCESS_DENIED:
        return "Permission denied";
    case ERROR_DIRECTORY:
        return "not a folder";
    // Characters Windows takes in no name (control characters, "*?<>|").
    case ERROR_INVALID_NAME:
        return "not a valid name";
    default:
        return "Windows error " + std::to_string(error);
    }
}

} // namespace

// Held open while it is checked and entered, so that it cannot be removed
// or renamed meanwhile.
struct StartFolder::Opened {
    HANDLE handle = INVALID_HANDLE_VALUE;
    std::wstring path;
    ~Opened() {
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
    }
};

StartFolder::StartFolder() = default;
StartFolder::~StartFolder() = default;
StartFolder::StartFolder(StartFolder&&) noexcept = default;
StartFolder& StartFolder::operator=(StartFolder&&) noexcept = default;

StartFolder StartFolder::open(const QByteArray& path) {
    StartFolder result;
    if (path.contains('\0')) {
        result.why_ = "Invalid argument";
        return result;
    }
    auto opened = std::make_unique<Opened>();
    opened->path = decodeName(path).toStdWString();
    // A folder opens only with backup semantics; listing it is the access asked.
    opened->handle = CreateFileW(opened->path.c_str(), FILE_LIST_DIRECTORY,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    BY_HANDLE_FILE_INFORMATION info;
    if (opened->handle == INVALID_HANDLE_VALUE)
        result.why_ = reason(GetLastError());
    else if (!GetFileInformationByHandle(opened->handle, &info))
        result.why_ = reason(GetLastError());
    else if (!(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        result.why_ = reason(ERROR_DIRECTORY);
    else
        result.opened_ = std::move(opened);
    return result;
}

std::string StartFolder::enter() {
    if (!why_.empty())
        return why_;
    if (!opened_)
        return reason(ERROR_INVALID_HANDLE);
    // Windows moves the working folder by name only: the name the open
    // handle has now, so that it is the folder that was checked.
    std::wstring name(MAX_PATH, L'\0');
    DWORD n = GetFinalPathNameByHandleW(opened_->handle, name.data(), DWORD(name.size()), 0);
    if (n >= name.size()) {
        name.resize(n + 1);
        n = GetFinalPathNameByHandleW(opened_->handle, name.data(), DWORD(name.size()), 0);
    }
    if (n == 0 || n >= name.size())
        return reason(GetLastError());
    name.resize(n);
    if (!SetCurrentDirectoryW(name.c_str()))
        return reason(GetLastError());
    return {};
}

QString workingFolder() {
    const DWORD size = GetCurrentDirectoryW(0, nullptr);
    if (size == 0)
        return QString();
    std::wstring buffer(size, L'\0');
    const DWORD n = GetCurrentDirectoryW(size, buffer.data());
    if (n == 0 || n >= size)
        return QString();
    buffer.resize(n);
    return QString::fromStdWString(buffer);
}

} // namespace lumiver
