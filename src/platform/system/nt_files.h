// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Windows only: the few file calls that Win32 lacks and the file services
// need, opening a name relative to an open folder and renaming through a
// handle, as ntdll offers them (Win32's own rename by handle is missing
// under Wine 8). Included by the *_windows.cpp twins alone.

#include "platform/system/win32.h"

#include <string>

namespace lumiver::nt {

// What opening relative to a folder does with a name that exists or not
// (NtCreateFile's dispositions).
enum class Disposition : ULONG { Open = 1, Create = 2 };

// Opens `name`, one name (no separator, no stream) taken exactly as it is (no
// trailing dots or blanks dropped, no case folding beyond the file
// system's), inside the open folder `folder`. Options are NtCreateFile's
// (FILE_NON_DIRECTORY_FILE ...); synchronous access is always added. On
// failure the handle is invalid and `error` is the Win32 error.
Handle openAt(HANDLE folder, const std::wstring& name, ACCESS_MASK access, Disposition disposition,
              ULONG options, ULONG attributes, DWORD& error);

// Renames the file open as `file` to `name` in the open folder `folder`,
// never over an existing entry. Returns 0 or the Win32 error.
DWORD renameNoReplace(HANDLE file, HANDLE folder, const std::wstring& name);

// Marks the open file for deletion when its last handle closes, or clears
// the mark. Returns 0 or the Win32 error.
DWORD markForDeletion(HANDLE file, bool remove);

// The full path the open file or folder has now, as the shell reads it:
// "C:\Games\Jazz2" where it fits in MAX_PATH, else with the "\\?\" prefix.
// Empty when the system cannot tell.
std::wstring pathOf(HANDLE file);

} // namespace lumiver::nt
