// SPDX-License-Identifier: GPL-3.0-or-later
#include "floor_folder.h"

#include <cstring>
#include <dirent.h>
#include <strings.h>

namespace lumiver::bench {

namespace {

// Reads a folder once for each of the three lists and keeps the names whose ending matches,
// ignoring case. Names stay in the order readdir gives them, unsorted, and a folder that cannot be
// opened leaves the lists empty.
bool endsWithAny(const char* name, std::size_t length, const char* const* extensions) {
    for (; *extensions; ++extensions) {
        const std::size_t n = std::strlen(*extensions);
        // Strictly longer, so a name that is nothing but the extension does not match.
        if (length > n && ::strcasecmp(name + length - n, *extensions) == 0)
            return true;
    }
    return false;
}

void readInto(const std::string& path, const char* const* extensions,
              std::vector<std::string>& names) {
    DIR* dir = ::opendir(path.c_str());
    if (!dir)
        return;
    while (const dirent* e = ::readdir(dir)) {
        // Skips hidden names along with "." and "..". No stat is made, so an entry of type
        // DT_UNKNOWN passes as a file.
        if (e->d_name[0] == '.' || e->d_type == DT_DIR)
            continue;
        const std::size_t length = std::strlen(e->d_name);
        if (endsWithAny(e->d_name, length, extensions))
            names.emplace_back(e->d_name, length);
    }
    ::closedir(dir);
}

} // namespace

FolderLists floorOpenFolder(const std::string& path) {
    static const char* const kLevels[] = {".j2l", nullptr};
    static const char* const kMusic[] = {".mod", ".s3m", ".xm", ".it", ".j2b", nullptr};
    static const char* const kTilesets[] = {".j2t", nullptr};
    FolderLists lists;
    readInto(path, kLevels, lists.levels);
    readInto(path, kMusic, lists.music);
    readInto(path, kTilesets, lists.tilesets);
    return lists;
}

} // namespace lumiver::bench
