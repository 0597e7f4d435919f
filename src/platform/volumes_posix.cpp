// SPDX-License-Identifier: GPL-3.0-or-later
#include <QStorageInfo>
#include <QStringList>
#include <cerrno>
#include <unistd.h>

#include "platform/file_names.h"
#include "platform/volumes.h"

namespace lumiver {

namespace {

bool isSystemVolume(const QStorageInfo& info) {
    static const QStringList pseudoTypes = {
        "proc",       "sysfs",      "cgroup",   "cgroup2",   "devtmpfs",    "devpts",
        "securityfs", "pstore",     "bpf",      "tracefs",   "debugfs",     "mqueue",
        "hugetlbfs",  "fusectl",    "configfs", "autofs",    "binfmt_misc", "efivarfs",
        "nsfs",       "rpc_pipefs", "ramfs",    "selinuxfs", "overlay"};
    const QString type = QString::fromLatin1(info.fileSystemType());
    const QString root = info.rootPath();
    // Tested before the types: a root that is itself an overlay, as in a container, must stay
    // listed.
    if (root == "/")
        return false;
    if (pseudoTypes.contains(type))
        return true;
    // Only snap packages are hidden; a squashfs image mounted elsewhere stays browsable.
    if (type == "squashfs" && root.startsWith("/snap/"))
        return true;
    for (const char* prefix : {"/proc", "/sys", "/dev", "/boot/efi"}) {
        if (isWithin(root, QString::fromLatin1(prefix)))
            return true;
    }
    // Desktops mount removable drives under /run/media, so that part of /run stays visible.
    if (isWithin(root, "/run") && !isWithin(root, "/run/media"))
        return true;
    return false;
}

class SystemVolumeTable : public VolumeTable {
public:
    std::vector<Volume> volumes() override {
        std::vector<Volume> out;
        // The root is put in ahead of the loop so that the list is never empty and starts with
        // "/"; the loop only fills in its label.
        out.push_back(Volume{"/", {}, true});
        for (const QStorageInfo& info : QStorageInfo::mountedVolumes()) {
            if (!info.isValid() || isSystemVolume(info))
                continue;
            const QString root = info.rootPath();
            if (root == "/") {
                out.front().label = info.name();
                continue;
            }
            out.push_back(Volume{root, info.name(), info.isReady()});
        }
        return out;
    }
};

// Not owned: a replacement must stay alive until another one or nullptr is installed.
VolumeTable* installed = nullptr;

} // namespace

QString Volume::text() const { return label.isEmpty() ? root : root + " [" + label + "]"; }

VolumeTable& volumeTable() {
    static SystemVolumeTable system;
    return installed ? *installed : system;
}

void installVolumeTable(VolumeTable* table) { installed = table; }

std::optional<Volume> volumeByText(const QString& text) {
    for (const Volume& v : volumeTable().volumes()) {
        if (v.text() == text)
            return v;
    }
    return std::nullopt;
}

// Compares whole path components: "/media/ana2" is not within "/media/ana", because the separator
// is added before the prefix test. "/" needs its own case, since adding a separator would give
// "//".
bool isWithin(const QString& path, const QString& root) {
    const QString p = normalizeDirectory(path);
    const QString r = normalizeDirectory(root);
    if (r == "/")
        return p.startsWith('/');
    return p == r || p.startsWith(r + '/');
}

// The longest root wins whatever the order of the list: with "/" and "/media/ana", the path
// "/media/ana/x" gets the second. Of equally long roots the first is kept.
Volume volumeOf(const QString& path, const std::vector<Volume>& volumes) {
    const Volume* best = nullptr;
    for (const Volume& v : volumes) {
        if (isWithin(path, v.root) && (!best || v.root.size() > best->root.size()))
            best = &v;
    }
    return best ? *best : Volume{"/", {}, true};
}

namespace {

QString processDirectory() {
    QByteArray buf(4096, '\0');
    // ERANGE means that the buffer is too small, so it doubles (4096, 8192, ...) until the path
    // fits. Other errors, such as a current directory that has been deleted, answer "/".
    while (!::getcwd(buf.data(), size_t(buf.size()))) {
        if (errno != ERANGE)
            return QString("/");
        buf.resize(buf.size() * 2);
    }
    return decodeName(QByteArray(buf.constData()));
}

// Shared by currentDirectory() and setCurrentDirectory(); no value means that the process's
// directory has yet to be read.
std::optional<QString>& startDirectory() {
    static std::optional<QString> cwd;
    return cwd;
}

} // namespace

// The reference points into the shared value, so a caller that keeps the path across
// setCurrentDirectory() needs a copy.
const QString& currentDirectory() {
    std::optional<QString>& cwd = startDirectory();
    if (!cwd)
        cwd = processDirectory();
    return *cwd;
}

void setCurrentDirectory(const QString& path) {
    if (path.isEmpty())
        startDirectory().reset();
    else
        startDirectory() = path;
}

} // namespace lumiver
