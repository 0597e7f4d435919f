// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "platform/system/trash.h"

struct IFileOperation;

namespace lumiver::recyclebin {

// Windows: moves the file at `path` (a full path, as nt::pathOf gives it) to
// the Recycle Bin through the shell's IFileOperation, so that Explorer can
// restore it. The shell says before it deletes whether the file would go to
// the Bin; one it would delete for good (a drive without a Bin, a file too
// large for it) is refused and stays as it is, and the result says why, for
// the caller to ask the user. So does a system whose shell cannot move files
// at all. Throws lumiver::Error when the shell tried and failed: what() is
// the reason alone, code() the HRESULT.
TrashResult moveToRecycleBin(const std::wstring& path);

// What makes the shell's file operation: CoCreateInstance of
// CLSID_FileOperation, or a test's own operation in its place (Wine's does
// not perform). Returns an HRESULT; gives the previous maker back.
using FileOperationMaker = long (*)(IFileOperation** made);
FileOperationMaker setFileOperationMaker(FileOperationMaker maker);

} // namespace lumiver::recyclebin
