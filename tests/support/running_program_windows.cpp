// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/running_program.h"

#include "platform/system/win32.h"

#include <winternl.h>

#include <QDeadlineTimer>
#include <QThread>
#include <string>
#include <vector>

#include "support/wide_paths.h"

namespace lumiver::test {

namespace {

// OpenProcess fails for a process that is gone or closed to the caller, so valid() must be checked
// before the handle is used.
Handle openProcess(qint64 pid, DWORD access) {
    return Handle(OpenProcess(access, FALSE, DWORD(pid)));
}

// The start of the process parameters up to the current folder, as the
// 64-bit system lays them out (winternl.h keeps these fields reserved).
struct ParametersHead {
    // Order and sizes must match the system's. On 64 bits the four ULONGs take 16 bytes, the
    // console handle ends at 24, consoleFlags and its padding at 32 and the three handles at 56,
    // where currentFolder begins.
    ULONG maximumLength, length, flags, debugFlags;
    HANDLE console;
    ULONG consoleFlags;
    HANDLE input, output, error;
    UNICODE_STRING currentFolder;
    HANDLE currentFolderHandle;
};

// The address belongs to the other process and must not be dereferenced here. A partial copy
// counts as failure.
template <typename T> bool readFrom(HANDLE process, const void* at, T* into, SIZE_T size) {
    SIZE_T got = 0;
    return ReadProcessMemory(process, at, into, size, &got) && got == size;
}

// The top-level windows of the process, shown or not, in the system's
// order (the topmost first).
std::vector<HWND> topLevelWindowsOf(qint64 pid) {
    // EnumWindows takes a plain function, so the lambda can capture nothing and reaches this
    // through its LPARAM.
    struct Search {
        DWORD pid;
        std::vector<HWND> found;
    } search{DWORD(pid), {}};
    EnumWindows(
        [](HWND window, LPARAM into) -> BOOL {
            auto* s = reinterpret_cast<Search*>(into);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner == s->pid)
                s->found.push_back(window);
            // Goes on after a match, since one process may own several top-level windows.
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

QString captionOf(HWND window) {
    // One more than the length, for the NUL that GetWindowTextW writes; the resize then cuts the
    // text to what was really copied.
    std::wstring text(std::size_t(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(std::size_t(GetWindowTextW(window, text.data(), int(text.size()))));
    return QString::fromStdWString(text);
}

// A wait of zero only looks at the state. The handle needs SYNCHRONIZE access; without it the wait
// fails and the process counts as ended.
bool running(HANDLE process) { return WaitForSingleObject(process, 0) == WAIT_TIMEOUT; }

} // namespace

// Windows keeps a process's working folder in its own memory only: it is
// read from its parameters there.
QByteArray workingFolderOf(qint64 pid) {
    using Query = NTSTATUS(NTAPI*)(HANDLE, PROCESSINFOCLASS, PVOID, ULONG, PULONG);
    // Looked up at run time, and null if it is not found, which is checked below.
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
    // Two steps, both in the other process's memory: the first block holds the pointer to the
    // parameters, whose head holds the folder.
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

WindowId waitForShownWindow(qint64 pid, const std::optional<QString>& caption, int boundMs) {
    const Handle process = openProcess(pid, SYNCHRONIZE);
    const QDeadlineTimer deadline(boundMs);
    // The process is checked on every pass, so a program that ends early does not cost the whole
    // bound.
    while (process.valid() && running(process.get()) && !deadline.hasExpired()) {
        for (HWND window : topLevelWindowsOf(pid)) {
            // No caption accepts any visible window, while an empty one matches only a window
            // without a title.
            if (IsWindowVisible(window) && (!caption || captionOf(window) == *caption))
                return reinterpret_cast<WindowId>(window);
        }
        QThread::msleep(50);
    }
    return 0;
}

// Posted, not sent: true means the message was queued, not that the window has closed.
bool askToClose(WindowId window) {
    return PostMessageW(reinterpret_cast<HWND>(window), WM_CLOSE, 0, 0);
}

// As the keyboard's driver posts it: the key down, the character the
// message loop translates it into, the key up.
bool typeKey(WindowId window, char key) {
    const HWND to = reinterpret_cast<HWND>(window);
    // The low byte is the virtual key, the high byte the shift state, which is not passed on. -1
    // means the layout has no key for the character, and nothing is posted.
    const SHORT scan = VkKeyScanW(wchar_t(key));
    const UINT code = UINT(scan & 0xff);
    // Repeat count 1 in the low bits, the scan code from bit 16: scan code 0x1E gives 0x1E0001.
    const LPARAM down = LPARAM(1 | (MapVirtualKeyW(code, MAPVK_VK_TO_VSC) << 16));
    // Bits 30 and 31 say that the key was down before and is now released: 0x1E0001 becomes
    // 0xC01E0001.
    const LPARAM up = down | LPARAM(0xC0000000u);
    return scan != -1 && PostMessageW(to, WM_KEYDOWN, code, down) &&
           PostMessageW(to, WM_CHAR, WPARAM(key), down) && PostMessageW(to, WM_KEYUP, code, up);
}

bool endSession(qint64 pid, int boundMs, WindowId onlyWindow) {
    const Handle process = openProcess(pid, SYNCHRONIZE | PROCESS_TERMINATE);
    if (!process.valid())
        return false;
    const std::vector<HWND> windows =
        onlyWindow ? std::vector<HWND>{reinterpret_cast<HWND>(onlyWindow)} : topLevelWindowsOf(pid);
    const auto ask = [&](HWND window, UINT message, WPARAM allowed, DWORD_PTR& answer) {
        // A send that fails because the process or the window has gone counts as answered. The
        // bound applies to each message, so several windows may take longer in all.
        return SendMessageTimeoutW(window, message, allowed, ENDSESSION_LOGOFF, SMTO_NORMAL,
                                   UINT(boundMs), &answer) != 0 ||
               !running(process.get()) || !IsWindow(window);
    };
    // All windows are asked before one is told, so a refusal leaves the program running with no
    // WM_ENDSESSION sent.
    for (HWND window : windows) {
        DWORD_PTR mayEnd = 0;
        if (!ask(window, WM_QUERYENDSESSION, 0, mayEnd) || (running(process.get()) && !mayEnd))
            return false;
    }
    for (HWND window : windows) {
        DWORD_PTR ignored = 0;
        if (!ask(window, WM_ENDSESSION, TRUE, ignored))
            return false;
    }
    TerminateProcess(process.get(), 1);
    // TerminateProcess returns before the process is gone, so its end is waited for.
    return WaitForSingleObject(process.get(), DWORD(boundMs)) == WAIT_OBJECT_0;
}

bool waitUntilTakingInput(qint64 pid, int boundMs) {
    const Handle process = openProcess(pid, PROCESS_QUERY_INFORMATION | SYNCHRONIZE);
    // Zero means idle; a time-out and a failed wait both give other values and so false.
    return process.valid() && WaitForInputIdle(process.get(), DWORD(boundMs)) == 0;
}

} // namespace lumiver::test
