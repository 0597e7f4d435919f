// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/volumes.h"

#include "platform/system/file_names.h"

#include <optional>

namespace lumiver {

bool isWithin(const QString& path, const QString& root) {
    const QString p = normalizeDirectory(path);
    const QString r = normalizeDirectory(root);
    // A root such as "/" already ends in the separator; adding another would give "//", which
    // "/home" does not start with.
    if (r.endsWith(kSeparator))
        return p.startsWith(r, kPathCase);
    // The added separator keeps "/media/ab" from counting as inside "/media/a".
    return p.compare(r, kPathCase) == 0 || p.startsWith(r + kSeparator, kPathCase);
}

Volume volumeOf(const QString& path, const std::vector<Volume>& volumes) {
    const Volume* best = nullptr;
    for (const Volume& v : volumes) {
        // Of two matching roots of equal length, the earlier one in the list stays.
        if (isWithin(path, v.root) && (!best || v.root.size() > best->root.size()))
            best = &v;
    }
    return best ? *best : Volume{rootOf(path), {}, true};
}

namespace {

std::optional<QString>& startDirectory() {
    static std::optional<QString> cwd;
    return cwd;
}

} // namespace

const QString& currentDirectory() {
    std::optional<QString>& cwd = startDirectory();
    if (!cwd)
        cwd = processDirectory();
    // The reference is to the stored value itself, so it must not be kept across a
    // setCurrentDirectory() call.
    return *cwd;
}

void setCurrentDirectory(const QString& path) {
    if (path.isEmpty())
        startDirectory().reset();
    else
        startDirectory() = path;
}

} // namespace lumiver
