// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/nt_files.h"

#include <winternl.h>

#include <cstring>
#include <vector>

// ntdll's calls, declared here as ntdll exports them: mingw's winternl.h
// names only some of them.
extern "C" {
// Opens, renames, marks for deletion and names files by handle instead of by path. openAt and
// renameNoReplace go to ntdll and pass its status through errorOf, while markForDeletion and
// pathOf use Win32 calls, so callers see Win32 error codes from the first three and an empty
// string from pathOf on failure. The functions share no state; the handles given to them stay the
// caller's to close.
NTSTATUS NTAPI NtCreateFile(PHANDLE, ACCESS_MASK, POBJECT_ATTRIBUTES, PIO_STATUS_BLOCK,
                            PLARGE_INTEGER, ULONG, ULONG, ULONG, ULONG, PVOID, ULONG);
NTSTATUS NTAPI NtSetInformationFile(HANDLE, PIO_STATUS_BLOCK, PVOID, ULONG, FILE_INFORMATION_CLASS);
}

namespace lumiver::nt {

namespace {

// FILE_RENAME_INFORMATION as the kernel reads it.
struct RenameInformation {
    BOOLEAN ReplaceIfExists;
    // Alignment puts this at offset 8 in a 64-bit build, the length at 16 and the name at 20.
    HANDLE RootDirectory;
    ULONG FileNameLength;
    WCHAR FileName[1];
};

constexpr FILE_INFORMATION_CLASS kFileRenameInformation = FILE_INFORMATION_CLASS(10);
constexpr ULONG kSynchronousIo = 0x00000020; // FILE_SYNCHRONOUS_IO_NONALERT

// A negative status is a warning or an error; zero and above count as success.
DWORD errorOf(NTSTATUS status) { return status >= 0 ? 0 : ::RtlNtStatusToDosError(status); }

} // namespace

Handle openAt(HANDLE folder, const std::wstring& name, ACCESS_MASK access, Disposition disposition,
              ULONG options, ULONG attributes, DWORD& error) {
    error = 0;
    // A name the kernel would read as a path, or none, opens nothing.
    // A colon would open a stream of another file.
    if (name.empty() || name == L"." || name == L".." || name.size() > 32767 ||
        name.find_first_of(std::wstring(L"\\/:\0", 4)) != std::wstring::npos) {
        error = ERROR_INVALID_NAME;
        return Handle();
    }
    UNICODE_STRING text;
    text.Buffer = const_cast<wchar_t*>(name.c_str());
    text.Length = text.MaximumLength = USHORT(name.size() * sizeof(wchar_t));
    OBJECT_ATTRIBUTES object;
    InitializeObjectAttributes(&object, &text, OBJ_CASE_INSENSITIVE, folder, nullptr);
    IO_STATUS_BLOCK io{};
    HANDLE h = nullptr;
    // SYNCHRONIZE has to accompany the synchronous option, or the kernel refuses the call.
    const NTSTATUS status =
        NtCreateFile(&h, access | SYNCHRONIZE, &object, &io, nullptr, attributes,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, ULONG(disposition),
                     options | kSynchronousIo, nullptr, 0);
    error = errorOf(status);
    return error == 0 ? Handle(h) : Handle();
}

DWORD renameNoReplace(HANDLE file, HANDLE folder, const std::wstring& name) {
    const std::size_t bytes = name.size() * sizeof(wchar_t);
    // The length is in bytes and the name needs no terminator: four characters add 8 bytes to the
    // structure's size. The handle must have been opened with DELETE access.
    std::vector<unsigned char> buffer(sizeof(RenameInformation) + bytes);
    auto* info = reinterpret_cast<RenameInformation*>(buffer.data());
    info->ReplaceIfExists = FALSE;
    info->RootDirectory = folder;
    info->FileNameLength = ULONG(bytes);
    std::memcpy(info->FileName, name.data(), bytes);
    IO_STATUS_BLOCK io{};
    return errorOf(
        NtSetInformationFile(file, &io, info, ULONG(buffer.size()), kFileRenameInformation));
}

DWORD markForDeletion(HANDLE file, bool remove) {
    FILE_DISPOSITION_INFO info{};
    info.DeleteFile = remove ? TRUE : FALSE;
    return ::SetFileInformationByHandle(file, FileDispositionInfo, &info, sizeof info)
               ? 0
               : ::GetLastError();
}

std::wstring pathOf(HANDLE file) {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetFinalPathNameByHandleW(file, path.data(), DWORD(path.size()),
                                                    FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (n == 0)
            return {};
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        // When the buffer is too small, n is the size needed with the terminator: a path of 300
        // characters gives 301 first, then 300. It loops because a rename in between can lengthen
        // the path.
        path.resize(n + 1);
    }
    // The shell reads the short forms; a long path keeps its prefix.
    if (path.size() < MAX_PATH + 4 && path.starts_with(LR"(\\?\UNC\)"))
        return L"\\" + path.substr(7);
    if (path.size() < MAX_PATH + 4 && path.starts_with(LR"(\\?\)"))
        return path.substr(4);
    return path;
}

} // namespace lumiver::nt
