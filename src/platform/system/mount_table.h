// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The drives of Linux, from the kernel's mount table (/proc/self/mountinfo)
// and the labels udev names in /dev/disk/by-label. Our own parser: the whole
// table is read once per refresh and serves every volume.

#include <QByteArray>
#include <QString>
#include <functional>
#include <map>
#include <vector>

#include "platform/system/volumes.h"

namespace lumiver {

// One line of the mount table, the fields the drives need.
struct Mount {
    int id = 0;
    int parent = 0;
    // The folder of its file system that is mounted: "/", or another for a
    // bind mount or a subvolume.
    QByteArray fsRoot;
    QString mountPoint; // decoded as file names are (file_names.h)
    QByteArray type;    // "ext4", "fuse.sshfs"
    QByteArray source;  // "/dev/sdb1", "server:/share", "tmpfs"
};

// The lines of a mountinfo text, its octal escapes (\040 for a blank) undone.
// A line that does not have the table's shape is left out.
std::vector<Mount> parseMountInfo(const QByteArray& text);

// The drives among the mounts: "/" first, then every mount a person can
// browse, in the table's order. Left out: pseudo and system file systems
// (proc, sysfs, cgroup, devtmpfs, overlay, a snap's squashfs ...), anything
// below /proc, /sys, /dev, /boot/efi and /run (except /run/media), and a
// mount hidden by another mounted over it or over a folder above it. A bind
// mount is a drive of its own. `labelOf` gives the label of a kept mount's
// source, empty when it has none.
std::vector<Volume> browsableVolumes(const std::vector<Mount>& mounts,
                                     const std::function<QString(const QByteArray&)>& labelOf);

// Labels by the device they name, from a folder of links such as
// /dev/disk/by-label: each link's name is the label (udev's \x20 escapes
// undone), its target the device, by its canonical path. Empty when the
// folder cannot be read.
using DiskLabels = std::map<QByteArray, QString>;
DiskLabels readDiskLabels(const QByteArray& folder);

} // namespace lumiver
