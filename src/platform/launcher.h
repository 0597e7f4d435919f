// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "platform/folder_identity.h"
#include "platform/launch_line.h"

namespace lumiver::launcher {

// Starts exactly the item of a "start ..." line, never through a shell, with
// the line's rest as its one argument; returns a task number (> 0) at once.
// Throws lumiver::Error, with a sentence for the user, when the item cannot be
// started. What a started program reports later (an early failure, an opener
// with no program for the item) is told in a message box once no handler runs.
//
// A known `folder` is the folder a program item is looked up in, as the lists
// read it: the launcher opens the item's folder, compares it with `folder` on
// that open descriptor, finds the program there and starts it relative to the
// same descriptor (its working folder). When the item's folder is another
// folder now, or is gone, nothing starts and a lumiver::FileError says so
// (FileFailure::FolderChanged or FolderGone, FileSide::Source).
long launch(const StartLine& line, int windowStyle, const FolderId& folder = {});

// The old shell's document-open call on the desktop's opener. A known
// `folder` is the folder the file's last name is looked up in: when the path
// names another folder now, or the folder is gone, the opener is not started
// and a lumiver::FileError says so, as for launch(). The opener itself opens
// the file by its path after the check.
std::intptr_t shellExecute(void* owner, const char* operation, const char* file,
                           const char* parameters, const char* directory, int showCommand,
                           const FolderId& folder = {});

// Hands the error output of every program still in its first seconds to a
// relay at once, as happens before Lumiver ends.
void handOverErrorOutput();

} // namespace lumiver::launcher
