// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/running_program.h"

#include "platform/system/win32.h"

#include <winternl.h>

#include <string>

#include "support/wide_paths.h"

namespace lumiver::test {

namespace {

Handle openProcess(qint64 pid, DWORD access) {
    return Handle(OpenProcess(access, FALSE, DWORD(pid)));
}

// The start of the process parameters up to the current folder, as the
// 64-bit system lays them out (winternl.h keeps these fields reserved).
struct ParametersHead {
    ULONG maximumLength, length, flags, debugFlags;
    HANDLE console;
    ULONG consoleFlags;
    HANDLE input, output, error;
    UNICODE_STRING currentFolder;
    HANDLE currentFolderHandle;
};

template <typename T> bool readFrom(HANDLE process, const void* at, T* into, SIZE_T size) {
    SIZE_T got = 0;
    return ReadProcessMemory(process, at, into, size, &got) && got == size;
}

} // namespace

// Windows keeps a process's working folder in its own memory only: it is
// read from its parameters there.
QByteArray workingFolderOf(qint64 pid) {
    using Query = NTSTATUS(NTAPI*)(HANDLE, PROCESSINFOCLASS, PVOID, ULONG, PULONG);
    const auto query = reinterpret_cast<Query>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationProcess")));
    const Handle process = openProcess(pid, PROCESS_QUERY_INFORMATION | PROCESS_VM_READ);
    if (!query || !process.valid())
        return {};
    PROCESS_BASIC_INFORMATION basic{};
    if (query(process.get(), ProcessBasicInformation, &basic, sizeof basic, nullptr) != 0)
        return {};
    PEB peb{};
    ParametersHead head{};
    if (!readFrom(process.get(), basic.PebBaseAddress, &peb, sizeof peb) ||
        !readFrom(process.get(), peb.ProcessParameters, &head, sizeof head))
        return {};
    std::wstring folder(head.currentFolder.Length / sizeof(wchar_t), L'\0');
    if (folder.empty() || !readFrom(process.get(), head.currentFolder.Buffer, folder.data(),
                                    head.currentFolder.Length))
        return {};
    // A current folder always ends in a backslash, a drive's root too.
    if (folder.size() > 3 && folder.back() == L'\\')
        folder.pop_back();
    return narrowPath(folder);
}

bool waitUntilTakingInput(qint64 pid, int boundMs) {
    const Handle process = openProcess(pid, PROCESS_QUERY_INFORMATION | SYNCHRONIZE);
    return process.valid() && WaitForInputIdle(process.get(), DWORD(boundMs)) == 0;
}

} // namespace lumiver::test
