// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/tmpfs.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/mount.h>
#include <unistd.h>

namespace lumiver::test {

// Gives tests a tmpfs of their own to fill, turn read-only or take away. The constructor mounts it
// when running as root and otherwise stores a reason; mounted_ then decides whether the later
// calls and the destructor touch the mount.
bool runningAsRoot() { return ::geteuid() == 0; }

void fillUp(const QByteArray& path) {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const std::string block(4096, 'f');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    // The last partial page too.
    while (::write(fd, "f", 1) > 0) {
    }
    ::close(fd);
}

TmpfsMount::TmpfsMount(const QByteArray& where, const char* options) : where_(where) {
    if (!runningAsRoot()) {
        why_ = "mounting a tmpfs needs root";
        return;
    }
    if (::mount("lumiver-test", where.constData(), "tmpfs", MS_NOSUID | MS_NODEV, options) != 0) {
        why_ = std::string("cannot mount a tmpfs here: ") + std::strerror(errno);
        return;
    }
    mounted_ = true;
}

// MNT_DETACH detaches the mount even while files on it are open.
TmpfsMount::~TmpfsMount() {
    if (mounted_)
        ::umount2(where_.constData(), MNT_DETACH);
}

bool TmpfsMount::makeReadOnly() {
    // A remount replaces the flags, so nosuid and nodev are given again.
    if (mounted_ && ::mount("lumiver-test", where_.constData(), "tmpfs",
                            MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) == 0)
        return true;
    why_ = std::string("cannot remount read-only: ") + std::strerror(errno);
    return false;
}

bool TmpfsMount::unmount() {
    if (mounted_ && ::umount2(where_.constData(), MNT_DETACH) == 0) {
        // Cleared so that the destructor does not unmount the folder a second time.
        mounted_ = false;
        return true;
    }
    why_ = std::string("cannot unmount: ") + std::strerror(errno);
    return false;
}

} // namespace lumiver::test
