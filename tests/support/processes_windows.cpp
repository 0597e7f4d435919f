// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/processes.h"

#include "platform/system/win32.h"

#include <tlhelp32.h>

namespace lumiver::test {

// Windows keeps no ended process for its parent to collect: the children
// listed are the running ones, and none is ever a zombie.
std::vector<ChildProcess> childProcesses() {
    std::vector<ChildProcess> out;
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return out;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    const DWORD self = GetCurrentProcessId();
    for (BOOL more = Process32FirstW(snapshot, &entry); more;
         more = Process32NextW(snapshot, &entry)) {
        if (entry.th32ParentProcessID == self && entry.th32ProcessID != self)
            out.push_back({pid_t(entry.th32ProcessID), 'R'});
    }
    CloseHandle(snapshot);
    return out;
}

} // namespace lumiver::test
