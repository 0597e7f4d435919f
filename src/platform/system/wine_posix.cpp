// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/wine.h"

#include "platform/system/file_names.h"

#include <cstdint>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumiver::launcher {

namespace {

QByteArray& loaderFolder() {
    static QByteArray folder = "/usr/lib/wine";
    return folder;
}

bool isExecutable(const QByteArray& path) {
    struct stat st {};
    return ::stat(path.constData(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.constData(), X_OK) == 0;
}

// Writable by someone other than its owner: group or others.
bool othersCanWrite(const struct stat& st) { return (st.st_mode & (S_IWGRP | S_IWOTH)) != 0; }

// A prefix the user could have made: the folder and its registry the user's,
// and neither the folder nor drive_c open to others' writing. In a folder
// that others own or can write, drive_c and system.reg may have been planted,
// and wine would load that registry and those files into the user's game.
bool isTrustedPrefix(const QByteArray& base) {
    const QByteArray folder = base.isEmpty() ? QByteArray("/") : base;
    struct stat prefix {
    }, driveC{}, registry{};
    if (::stat(folder.constData(), &prefix) != 0 || !S_ISDIR(prefix.st_mode) ||
        ::stat((base + "/drive_c").constData(), &driveC) != 0 || !S_ISDIR(driveC.st_mode) ||
        ::stat((base + "/system.reg").constData(), &registry) != 0 || !S_ISREG(registry.st_mode))
        return false;
    // Wine itself compares the owner with the real user.
    const uid_t user = ::getuid();
    return prefix.st_uid == user && registry.st_uid == user && !othersCanWrite(prefix) &&
           !othersCanWrite(driveC);
}

std::uint32_t little(const unsigned char* p, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

// Reads exactly n bytes at offset, or fails.
bool readAt(int fd, off_t offset, unsigned char* buf, std::size_t n) {
    std::size_t got = 0;
    while (got < n) {
        const ssize_t r = ::pread(fd, buf + got, n - got, offset + off_t(got));
        if (r <= 0)
            return false;
        got += std::size_t(r);
    }
    return true;
}

} // namespace

bool isWindows32BitProgram(const QByteArray& path) {
    return isWindows32BitProgramIn(AT_FDCWD, path);
}

bool isWindows32BitProgramIn(int folderFd, const QByteArray& name) {
    // Non-blocking and checked with fstat: only a regular file is read.
    const int fd = ::openat(folderFd, name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool is32 = false;
    struct stat st {};
    unsigned char dos[64];
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && readAt(fd, 0, dos, sizeof dos) &&
        dos[0] == 'M' && dos[1] == 'Z') {
        // The DOS header's last field points at the PE signature; the COFF
        // header's first field after it names the machine.
        const std::uint32_t pe = little(dos + 0x3C, 4);
        unsigned char head[6];
        constexpr std::uint32_t kI386 = 0x014C;
        if (pe < std::uint32_t(st.st_size) && readAt(fd, off_t(pe), head, sizeof head) &&
            head[0] == 'P' && head[1] == 'E' && head[2] == 0 && head[3] == 0)
            is32 = little(head + 4, 2) == kI386;
    }
    ::close(fd);
    return is32;
}

bool wine32BitLoaderMissing() {
    const QByteArray& folder = loaderFolder();
    return isExecutable(folder + "/wine64") && !isExecutable(folder + "/wine");
}

QByteArray setWineLoaderFolder(const QByteArray& folder) {
    QByteArray previous = loaderFolder();
    loaderFolder() = folder;
    return previous;
}

QByteArray winePrefixOf(const QByteArray& folder) {
    QByteArray at = collapseSeparators(folder);
    while (at.size() > 1 && at.endsWith('/'))
        at.chop(1);
    for (;;) {
        const QByteArray base = at == "/" ? QByteArray() : at;
        if (isTrustedPrefix(base))
            return at;
        if (at == "/")
            return {};
        const qsizetype slash = at.lastIndexOf('/');
        at = slash <= 0 ? QByteArray("/") : at.left(slash);
    }
}

} // namespace lumiver::launcher
