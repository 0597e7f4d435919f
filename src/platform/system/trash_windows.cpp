// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/trash.h"

#include "platform/system/not_available.h"

namespace lumiver::trash {

// Stubs until IFileOperation moves files into the Recycle Bin: nothing is
// removed.
TrashResult moveToTrash(const QByteArray&) { notAvailable("Deleting into the Recycle Bin"); }

TrashResult moveToTrash(int, const QByteArray&) { notAvailable("Deleting into the Recycle Bin"); }

} // namespace lumiver::trash
