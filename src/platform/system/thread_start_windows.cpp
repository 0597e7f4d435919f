// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/thread_start.h"

#include <QString>
#include <cerrno>
#include <system_error>
#include <thread>

#include <windows.h>

namespace lumiver {

// Windows has no ending signals to keep from the new thread: a detached
// thread is all.
int startSystemThread(void* (*routine)(void*), void* argument) {
    try {
        std::thread(routine, argument).detach();
        return 0;
    } catch (const std::system_error& e) {
        return e.code().value() != 0 ? e.code().value() : EAGAIN;
    }
}

bool threadsMayEnd() { return false; }

// SetThreadDescription came with Windows 10 1607: looked up, not linked.
void nameThisThread(const char* name) {
    using Describe = HRESULT(WINAPI*)(HANDLE, PCWSTR);
    static const auto describe = reinterpret_cast<Describe>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetThreadDescription")));
    if (describe)
        describe(GetCurrentThread(), QString::fromUtf8(name).toStdWString().c_str());
}

// On Linux a weak symbol lets the tests refuse threads; PE has no such
// seam, so here it is the system's start.
int startThread(void* (*routine)(void*), void* argument) {
    return startSystemThread(routine, argument);
}

} // namespace lumiver
