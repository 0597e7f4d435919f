// SPDX-License-Identifier: GPL-3.0-or-later
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <unistd.h>

#include "platform/system/fd.h"
#include "platform/system/file_names.h"
#include "platform/system/mount_table.h"
#include "platform/system/volumes.h"

namespace lumiver {

// "/", "/media/ana/JJ2DISK [JJ2DISK]".
QString Volume::text() const { return label.isEmpty() ? root : root + " [" + label + "]"; }

namespace {

// A file that cannot be opened gives an empty array, just as an empty file does.
QByteArray readWholeFile(const char* path) {
    QByteArray out;
    const Fd fd(::open(path, O_RDONLY | O_CLOEXEC));
    if (!fd.valid())
        return out;
    char buf[16384];
    // Reads until the end instead of asking for the size first, since files under /proc report a
    // size of zero.
    for (;;) {
        const ssize_t n = ::read(fd.get(), buf, sizeof buf);
        // An interrupted read is tried again; any other error ends the loop and keeps the bytes
        // read so far.
        if (n > 0)
            out.append(buf, n);
        else if (n == 0 || errno != EINTR)
            break;
    }
    return out;
}

QByteArray canonicalPath(const QByteArray& path) {
    const std::unique_ptr<char, void (*)(void*)> real(::realpath(path.constData(), nullptr),
                                                      &std::free);
    // A path that cannot be resolved is looked up as it stands.
    return real ? QByteArray(real.get()) : path;
}

} // namespace

std::vector<Volume> readSystemVolumes() {
    const std::vector<Mount> mounts = parseMountInfo(readWholeFile("/proc/self/mountinfo"));
    // Only a device has a label; the folder of labels is read once, when the
    // first one is asked for.
    std::optional<DiskLabels> labels;
    const auto labelOf = [&labels](const QByteArray& source) -> QString {
        if (!source.startsWith("/dev/"))
            return {};
        // An empty result still counts as read, so later devices do not read the folder again.
        if (!labels)
            labels = readDiskLabels("/dev/disk/by-label");
        if (labels->empty())
            return {};
        // The table may name the device by a link (/dev/mapper/...).
        const auto it = labels->find(canonicalPath(source));
        return it == labels->end() ? QString() : it->second;
    };
    return browsableVolumes(mounts, labelOf);
}

QString processDirectory() {
    QByteArray buf(4096, '\0');
    while (!::getcwd(buf.data(), size_t(buf.size()))) {
        // Only a path too long for the buffer is worth another try, with 8192 bytes, then 16384;
        // other failures, such as a removed working folder, give the root.
        if (errno != ERANGE)
            return QString("/");
        buf.resize(buf.size() * 2);
    }
    // Copies up to the first null; buf itself would carry its unused zero bytes into the name.
    return decodeName(QByteArray(buf.constData()));
}

} // namespace lumiver
