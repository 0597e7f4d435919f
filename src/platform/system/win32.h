// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the Windows twins share: exact wide paths, the system's reasons in the
// words the POSIX twins use, and an owned handle. Included by *_windows.cpp
// alone.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef UNICODE
#define UNICODE
#endif
#include <windows.h>

#include <QString>
#include <cstdint>
#include <string>

namespace lumiver {

// The path as the system is handed it: "/" read as "\", runs of separators
// collapsed, "." and ".." steps taken, and an absolute path behind the
// "\\?\" prefix ("\\?\UNC\" for a share), so that it may be longer than
// MAX_PATH and every name in it is acted on exactly as it is spelled (no
// trailing dot or blank dropped, no device name such as "con" taken for a
// device). A relative path is left to the system as it is.
std::wstring widePath(const QString& path);

// Whether the shell, which takes paths in their short form, names the entry
// `name` in `folder` (ending in a separator) exactly: not when the name has a
// trailing dot or blank (Win32 drops them) or is a device's ("con.j2l"), nor
// when the path is in the long form or too long for the short one (MAX_PATH
// counting the closing NUL).
bool shellCanName(const std::wstring& folder, const std::wstring& name);

// UTF-16 from the system, unit for unit (no byte order mark dropped, an
// unpaired surrogate kept).
QString fromWide(const wchar_t* text, qsizetype length);
QString fromWide(const std::wstring& text);

// A path the system gave back, without the "\\?\" prefix a program meets
// only there ("\\?\c:\x" is "c:\x", "\\?\UNC\s\x" is "\\s\x").
QString fromSystemPath(const std::wstring& path);

// The process's working folder, as the program shows paths; empty with
// `error` set when the system cannot say.
QString systemWorkingFolder(DWORD& error);

// An error of the system as an errno value and the sentence the C library
// on Linux gives for it ("No such file or directory"), so that a message
// reads alike on both; an error with no such twin keeps the system's own
// words.
int errnoOf(DWORD error);
std::string reasonOf(DWORD error);

// Owns one handle, closed on every way out.
class Handle {
public:
    explicit Handle(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    Handle(Handle&& other) noexcept : handle_(other.handle_) {
        other.handle_ = INVALID_HANDLE_VALUE;
    }
    Handle& operator=(Handle&& other) noexcept {
        if (this != &other) {
            reset();
            handle_ = other.handle_;
            other.handle_ = INVALID_HANDLE_VALUE;
        }
        return *this;
    }
    ~Handle() { reset(); }
    HANDLE get() const { return handle_; }
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
    void reset() {
        if (valid())
            ::CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE handle_;
};

// Opens a folder (or what a link reaches) to ask about it: with backup
// semantics, the only way Windows opens a folder, sharing everything so that
// no other program is kept from its work.
Handle openForQuestions(const std::wstring& path);

// A folder opened to be listed, with its identity taken from the handle.
// Held without FILE_SHARE_DELETE, so that while it is open the folder can be
// neither renamed nor removed and its path keeps naming what is listed.
// `error` is 0 when it opened.
struct HeldFolder {
    Handle handle;
    std::uint64_t volume = 0;
    std::uint64_t fileIndex = 0;
    DWORD error = 0;
};
HeldFolder holdFolder(const std::wstring& path);

// For the life of one: a drive with no medium (an empty card reader) fails
// with an error instead of the system's "insert a disk" box.
class NoDiskBoxes {
public:
    NoDiskBoxes() { ::SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &old_); }
    ~NoDiskBoxes() { ::SetThreadErrorMode(old_, nullptr); }
    NoDiskBoxes(const NoDiskBoxes&) = delete;
    NoDiskBoxes& operator=(const NoDiskBoxes&) = delete;

private:
    DWORD old_ = 0;
};

} // namespace lumiver
