// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

namespace lumiver::bench {

// The folder floor: the least work that filling the three lists needs. It
// reads the folder three times, once per list (readdir), and keeps the names
// of files that end in one of the list's extensions, in any case.
struct FolderLists {
    std::vector<std::string> levels, music, tilesets;
};
FolderLists floorOpenFolder(const std::string& path);

} // namespace lumiver::bench
