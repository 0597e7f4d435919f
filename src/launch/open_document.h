// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include "platform/system/folder_identity.h"

namespace lumiver {

// Opens a document with the program the desktop has registered for its type,
// as the shell's default action would. Nothing is returned; when the desktop
// has no program for the file, the system services tell the user. A known
// folder is the one the file is looked up in: when the path names another
// folder now, nothing is opened and a FileError says so.
void OpenDocument(const QString& path, const FolderId& folder = {});

} // namespace lumiver
