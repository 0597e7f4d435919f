// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/mount_table.h"

#include <QByteArrayList>
#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <memory>

#include "platform/system/file_names.h"

namespace lumiver {

namespace {

// Turns the text of the kernel's mount table into a list of drives, and a folder of label links
// into a map from device to label. parseMountInfo makes a Mount of each well-formed line;
// browsableVolumes takes that list, drops what Visibility finds hidden and what isSystemMount
// rejects, and keeps the rest as volumes. Labels reach it only through the caller's labelOf, so
// matching a mount's source to the canonical paths that readDiskLabels uses as keys is the
// caller's part.
bool isOctal(char c) { return c >= '0' && c <= '7'; }

// The kernel writes a blank, tab, newline and backslash in a field as \NNN.
QByteArray undoOctalEscapes(const QByteArray& field) {
    if (!field.contains('\\'))
        return field;
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && isOctal(field[i + 1]) &&
            isOctal(field[i + 2]) && isOctal(field[i + 3])) {
            // For "\040" the digits give 0 << 6 | 4 << 3 | 0 = 32, a blank. The scan goes on
            // behind the escape, so a backslash that came out of "\134" is not taken for the start
            // of another one.
            out += char(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) |
                        (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// udev names a label's blanks, slashes and other unsafe bytes \xHH.
QByteArray undoHexEscapes(const QByteArray& name) {
    QByteArray out;
    out.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        // A backslash without an x and two hex digits behind it is copied as it stands. "\x2f"
        // gives 2 << 4 | 15 = 47, a slash.
        if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x' &&
            hexDigit(name[i + 2]) >= 0 && hexDigit(name[i + 3]) >= 0) {
            out += char(hexDigit(name[i + 2]) << 4 | hexDigit(name[i + 3]));
            i += 3;
        } else {
            out += name[i];
        }
    }
    return out;
}

bool isSystemMount(const Mount& m) {
    static const QByteArrayList pseudoTypes = {
        "proc",       "sysfs",      "cgroup",   "cgroup2",   "devtmpfs",    "devpts",
        "securityfs", "pstore",     "bpf",      "tracefs",   "debugfs",     "mqueue",
        "hugetlbfs",  "fusectl",    "configfs", "autofs",    "binfmt_misc", "efivarfs",
        "nsfs",       "rpc_pipefs", "ramfs",    "selinuxfs", "overlay"};
    if (pseudoTypes.contains(m.type))
        return true;
    const QString& root = m.mountPoint;
    // Only a squashfs below /snap/ is dropped here; an image mounted elsewhere can still be a
    // drive.
    if (m.type == "squashfs" && root.startsWith("/snap/"))
        return true;
    for (const char* prefix : {"/proc", "/sys", "/dev", "/boot/efi"}) {
        if (isWithin(root, QString::fromLatin1(prefix)))
            return true;
    }
    return isWithin(root, "/run") && !isWithin(root, "/run/media");
}

// Which mounts can be seen: a mount is hidden when another is mounted on
// the same folder over it, and so is everything mounted inside a hidden one.
class Visibility {
public:
    explicit Visibility(const std::vector<Mount>& mounts)
        : mounts_(mounts), state_(mounts.size(), State::Unknown), covered_(mounts.size(), false) {
        for (size_t i = 0; i < mounts.size(); ++i)
            byId_.emplace(mounts[i].id, i);
        // A mount covers its parent when both have the same mount point. This must be complete
        // before the first call of hidden(), since unreachable() caches answers that depend on it.
        // A mount that names itself as parent covers nothing.
        for (const Mount& m : mounts) {
            const auto parent = byId_.find(m.parent);
            if (parent != byId_.end() && mounts[parent->second].mountPoint == m.mountPoint &&
                &mounts[parent->second] != &m)
                covered_[parent->second] = true;
        }
    }

    bool hidden(size_t i) { return covered_[i] || unreachable(i); }

private:
    enum class State { Unknown, Looking, Reachable, Unreachable };

    // Whether a mount lies inside a hidden one; a mount on top of a covered
    // one is the one that covers it, and is seen.
    bool unreachable(size_t i) {
        // Looking means the walk up the parents has come back to a mount it started from;
        // answering false ends the recursion on a table whose parents form a loop.
        if (state_[i] == State::Reachable || state_[i] == State::Looking)
            return false;
        if (state_[i] == State::Unreachable)
            return true;
        state_[i] = State::Looking;
        bool out = false;
        const auto parent = byId_.find(mounts_[i].parent);
        if (parent != byId_.end() && parent->second != i) {
            const size_t p = parent->second;
            // Say 30 is on /mnt, and 31 on /mnt/usb and 32 on /mnt both have 30 as parent. 32
            // covers 30, so 31 is unreachable, while 32 shares the mount point of 30 and stays
            // visible.
            out = unreachable(p) || (covered_[p] && mounts_[p].mountPoint != mounts_[i].mountPoint);
        }
        state_[i] = out ? State::Unreachable : State::Reachable;
        return out;
    }

    // Held by reference: the vector must outlive this object and keep its order, as the other
    // members go by its indexes.
    const std::vector<Mount>& mounts_;
    std::vector<State> state_;
    std::map<int, size_t> byId_;
    std::vector<bool> covered_;
};

} // namespace

std::vector<Mount> parseMountInfo(const QByteArray& text) {
    std::vector<Mount> out;
    for (const QByteArray& line : text.split('\n')) {
        // id parent major:minor root mount-point options [optional...] - type source super-options
        const QByteArrayList f = line.split(' ');
        qsizetype sep = -1;
        // Optional fields start at index 6 and vary in number, so the "-" is searched for. In "36
        // 25 8:17 / /mnt/usb rw shared:1 - ext4 /dev/sdb1 rw" it is field 7, the type 8 and the
        // source 9. Finding it also proves that fields 0 to 5 exist.
        for (qsizetype i = 6; i < f.size(); ++i) {
            if (f[i] == "-") {
                sep = i;
                break;
            }
        }
        if (sep < 0 || sep + 2 >= f.size())
            continue;
        Mount m;
        bool idOk = false, parentOk = false;
        m.id = f[0].toInt(&idOk);
        m.parent = f[1].toInt(&parentOk);
        // Unescaped only after the split, or a blank in a folder's name would shift the fields
        // behind it.
        const QByteArray point = undoOctalEscapes(f[4]);
        if (!idOk || !parentOk || !point.startsWith('/'))
            continue;
        m.fsRoot = undoOctalEscapes(f[3]);
        m.mountPoint = normalizeDirectory(decodeName(point));
        m.type = undoOctalEscapes(f[sep + 1]);
        m.source = undoOctalEscapes(f[sep + 2]);
        out.push_back(std::move(m));
    }
    return out;
}

std::vector<Volume> browsableVolumes(const std::vector<Mount>& mounts,
                                     const std::function<QString(const QByteArray&)>& labelOf) {
    // The root is listed even when the table is empty or has no line for it; its label is then
    // empty.
    std::vector<Volume> out{Volume{"/", {}, true}};
    Visibility visibility(mounts);
    for (size_t i = 0; i < mounts.size(); ++i) {
        const Mount& m = mounts[i];
        if (visibility.hidden(i))
            continue;
        // Tested before isSystemMount, so that a root of a listed type, such as overlay, still
        // gives its label.
        if (m.mountPoint == "/") {
            out.front().label = labelOf(m.source);
            continue;
        }
        if (isSystemMount(m))
            continue;
        Volume v{m.mountPoint, labelOf(m.source), true};
        // One drive per folder, whatever else the table says about it.
        const auto same =
            std::find_if(out.begin(), out.end(), [&](const Volume& o) { return o.root == v.root; });
        // The later mount replaces the earlier one but keeps its place in the list.
        if (same != out.end())
            *same = std::move(v);
        else
            out.push_back(std::move(v));
    }
    return out;
}

DiskLabels readDiskLabels(const QByteArray& folder) {
    DiskLabels out;
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.constData()), &::closedir);
    if (!dir)
        return out;
    while (const dirent* e = ::readdir(dir.get())) {
        const QByteArray name(e->d_name);
        if (name == "." || name == "..")
            continue;
        const QByteArray link = folder + '/' + name;
        const std::unique_ptr<char, void (*)(void*)> target(::realpath(link.constData(), nullptr),
                                                            &std::free);
        // A link whose target does not resolve is skipped. When two labels lead to one device, the
        // first that readdir returns stays, as emplace does not overwrite. The hex escapes are
        // undone before decoding, so that a character of several escaped bytes is whole again.
        if (target)
            out.emplace(QByteArray(target.get()), decodeName(undoHexEscapes(name)));
    }
    return out;
}

} // namespace lumiver
