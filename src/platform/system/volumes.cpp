// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/volumes.h"

#include "platform/system/file_names.h"

namespace lumiver {

QString Volume::text() const { return label.isEmpty() ? root : root + " [" + label + "]"; }

bool isWithin(const QString& path, const QString& root) {
    const QString p = normalizeDirectory(path);
    const QString r = normalizeDirectory(root);
    if (r == "/")
        return p.startsWith('/');
    return p == r || p.startsWith(r + '/');
}

Volume volumeOf(const QString& path, const std::vector<Volume>& volumes) {
    const Volume* best = nullptr;
    for (const Volume& v : volumes) {
        if (isWithin(path, v.root) && (!best || v.root.size() > best->root.size()))
            best = &v;
    }
    return best ? *best : Volume{"/", {}, true};
}

} // namespace lumiver
