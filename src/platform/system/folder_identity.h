// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>

namespace lumiver {

// Which folder a list read: the device and the file serial number behind its
// path at the moment of reading. A path can come to name another folder (the
// folder replaced by a link, a drive mounted over it); the identity cannot, so
// an action compares it before touching anything.
struct FolderId {
    std::uint64_t device = 0;
    std::uint64_t serial = 0;
    bool known = false;
    bool operator==(const FolderId&) const = default;
};

// The folder the path names now; unknown when it cannot be opened.
FolderId folderIdOf(const QString& path);

// Whether the path still names the folder `id` was taken from (true when
// `id` is unknown: nothing was read to compare with).
bool stillTheFolder(const QString& path, const FolderId& id);

} // namespace lumiver
