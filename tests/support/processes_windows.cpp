// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/processes.h"

#include "platform/system/win32.h"

#include <tlhelp32.h>

#include <QString>
#include <optional>
#include <string>

#include "support/waiting.h"

namespace lumiver::test {

namespace {

std::optional<ULONGLONG> startedAt(HANDLE process) {
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(process, &created, &exited, &kernel, &user))
        return std::nullopt;
    return (ULONGLONG(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

std::wstring imageOf(HANDLE process) {
    std::wstring path(32768, L'\0');
    DWORD size = DWORD(path.size());
    if (!QueryFullProcessImageNameW(process, 0, path.data(), &size))
        return {};
    path.resize(size);
    return path;
}

// Wine's desktop: the explorer.exe that Wine starts as a child of whichever
// program first makes a window (a message-only one is enough, and every Qt
// event loop makes one) while no desktop runs. It stays as long as that
// program does. On Windows the desktop is no program's child.
bool isWinesDesktop(HANDLE process) {
    std::wstring system(MAX_PATH, L'\0');
    system.resize(GetSystemDirectoryW(system.data(), UINT(system.size())));
    const QString image = fromWide(imageOf(process));
    return image.compare(fromWide(system + L"\\explorer.exe"), Qt::CaseInsensitive) == 0;
}

} // namespace

// Windows keeps no ended process for its parent to collect: the children
// listed are the running ones, and none is ever a zombie. A snapshot names
// each process's parent by the id the parent had, and an ended process's id
// goes to a later one: under Wine a test program soon gets the id of the
// wineboot that started services.exe, so only a process started after this
// one can be its child.
std::vector<ChildProcess> childProcesses() {
    std::vector<ChildProcess> out;
    const std::optional<ULONGLONG> selfStarted = startedAt(GetCurrentProcess());
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE || !selfStarted)
        return out;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    const DWORD self = GetCurrentProcessId();
    for (BOOL more = Process32FirstW(snapshot, &entry); more;
         more = Process32NextW(snapshot, &entry)) {
        if (entry.th32ParentProcessID != self || entry.th32ProcessID == self)
            continue;
        // A program this one started can be looked at by it; one that
        // cannot be opened has ended since the snapshot.
        const HANDLE process =
            OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID);
        if (!process)
            continue;
        const std::optional<ULONGLONG> started = startedAt(process);
        const bool ours = started && *started >= *selfStarted && !isWinesDesktop(process);
        CloseHandle(process);
        if (ours)
            out.push_back({pid_t(entry.th32ProcessID), 'R'});
    }
    CloseHandle(snapshot);
    return out;
}

// An ended process stays, with its id, while any handle to it or to one of
// its threads is open; once the last is closed the id opens nothing, or a
// later process that still runs.
bool releasedWithin(pid_t pid, int boundMs) {
    return waitUntil(
        [pid] {
            const HANDLE process =
                OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, DWORD(pid));
            if (!process)
                return GetLastError() == ERROR_INVALID_PARAMETER;
            const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
            CloseHandle(process);
            return running;
        },
        boundMs);
}

} // namespace lumiver::test
