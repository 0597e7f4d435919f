// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/trash.h"

#include "platform/error.h"
#include "platform/fd.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>

#include <fcntl.h>
#include <pwd.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumiver::trash {

namespace {

[[noreturn]] void refuse(int code, const std::string& reason = {}) {
    throw Error(reason.empty() ? std::string(std::strerror(code)) : reason, code);
}

QByteArray parentOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

// Where the folder really is now, symlinks resolved: the descriptor keeps
// naming it even when a path to it has changed meanwhile.
std::optional<QByteArray> realPathOf(int folderFd) {
    const std::string link = "/proc/self/fd/" + std::to_string(folderFd);
    char buffer[PATH_MAX + 1];
    const ssize_t n = ::readlink(link.c_str(), buffer, PATH_MAX);
    if (n <= 0 || buffer[0] != '/')
        return std::nullopt;
    return QByteArray(buffer, n);
}

QByteArray homeFolder() {
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return {};
}

// $XDG_DATA_HOME/Trash, with ~/.local/share standing in for an unset or
// relative XDG_DATA_HOME. A home folder that does not exist is not made.
QByteArray homeTrashPath() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && data[0] == '/')
        return QByteArray(data) + "/Trash";
    const QByteArray home = homeFolder();
    struct stat st;
    if (home.isEmpty() || ::stat(home.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return {};
    return home + "/.local/share/Trash";
}

// Creates the missing folders of an absolute path, 0700 as for the user's
// own data, and opens the last one.
Fd makeFolders(const QByteArray& path) {
    Fd fd(::open(path.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (fd.valid() || errno != ENOENT)
        return fd;
    const QByteArray parent = parentOf(path);
    if (parent != path && !makeFolders(parent).valid())
        return Fd();
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return Fd();
    return Fd(::open(path.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
}

// The device of the nearest folder of `path` that exists: where the path's
// folders would be made.
std::optional<dev_t> deviceOfNearest(QByteArray path) {
    for (;;) {
        struct stat st;
        if (::stat(path.constData(), &st) == 0)
            return st.st_dev;
        if (errno != ENOENT || path == "/")
            return std::nullopt;
        path = parentOf(path);
    }
}

// A subfolder of a trash, made if missing: a real folder (never a link) of
// our own on the entry's device.
Fd ownFolder(int parentFd, const char* name, dev_t device) {
    if (::mkdirat(parentFd, name, 0700) != 0 && errno != EEXIST)
        return Fd();
    Fd fd(::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st;
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || st.st_dev != device ||
        st.st_uid != ::getuid())
        return Fd();
    return fd;
}

struct Trash {
    Fd files, info;
    // The home trash keeps absolute paths; a volume's trash keeps them
    // relative to the volume's top folder.
    bool relative = false;
    QByteArray top;
};

bool openParts(Trash& trash, int trashFd, dev_t device) {
    trash.files = ownFolder(trashFd, "files", device);
    if (!trash.files.valid())
        return false;
    trash.info = ownFolder(trashFd, "info", device);
    return trash.info.valid();
}

std::optional<Trash> homeTrash(const QByteArray& path, dev_t device) {
    const Fd fd = makeFolders(path);
    struct stat st;
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || st.st_dev != device)
        return std::nullopt;
    Trash trash;
    if (!openParts(trash, fd.get(), device))
        return std::nullopt;
    return trash;
}

// The top folder of the volume holding `folder`: the last one on the way up
// that is still on the same device.
QByteArray topOfVolume(QByteArray folder, dev_t device) {
    while (folder != "/") {
        const QByteArray parent = parentOf(folder);
        struct stat st;
        if (::stat(parent.constData(), &st) != 0 || st.st_dev != device)
            break;
        folder = parent;
    }
    return folder;
}

// $topdir/.Trash/$uid when the administrator made $topdir/.Trash a shared
// sticky folder, else $topdir/.Trash-$uid of our own.
std::optional<Trash> volumeTrash(const QByteArray& folder, dev_t device) {
    const QByteArray top = topOfVolume(folder, device);
    const Fd topFd(::open(top.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!topFd.valid())
        return std::nullopt;
    const std::string uid = std::to_string(::getuid());
    Trash trash;
    trash.relative = true;
    trash.top = top;

    struct stat shared;
    if (::fstatat(topFd.get(), ".Trash", &shared, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISDIR(shared.st_mode) && (shared.st_mode & S_ISVTX) && shared.st_dev == device) {
        const Fd sharedFd(
            ::openat(topFd.get(), ".Trash", O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (sharedFd.valid()) {
            const Fd mine = ownFolder(sharedFd.get(), uid.c_str(), device);
            if (mine.valid() && openParts(trash, mine.get(), device))
                return trash;
        }
    }
    const Fd mine = ownFolder(topFd.get(), (".Trash-" + uid).c_str(), device);
    if (mine.valid() && openParts(trash, mine.get(), device))
        return trash;
    return std::nullopt;
}

// A path as the Path key holds it: bytes percent-encoded as in a URL, the
// separators kept.
QByteArray encodedPath(const QByteArray& path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    QByteArray out;
    for (char c : path) {
        const unsigned char u = static_cast<unsigned char>(c);
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') ||
            u == '-' || u == '_' || u == '.' || u == '~' || u == '/') {
            out.append(c);
        } else {
            out.append('%').append(kHex[u >> 4]).append(kHex[u & 15]);
        }
    }
    return out;
}

QByteArray deletionDate() {
    // The precise clock: time() may read a coarse one that lags a moment
    // behind the clock everyone else reads.
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    std::tm local{};
    ::localtime_r(&now.tv_sec, &local);
    char text[32];
    const std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return QByteArray(text, qsizetype(n));
}

bool writeAll(int fd, const QByteArray& data) {
    const char* p = data.constData();
    std::size_t left = std::size_t(data.size());
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= std::size_t(n);
    }
    return true;
}

// The n-th name tried in the trash for `name`: the name itself, then a
// number before the extension ("castle1.2.j2l"), so the kind still shows.
// Kept short enough for its ".trashinfo" to be a valid name.
QByteArray candidateName(const QByteArray& name, int n) {
    constexpr qsizetype kLongest = NAME_MAX - qsizetype(sizeof ".trashinfo" - 1) - 8;
    qsizetype dot = name.lastIndexOf('.');
    if (dot <= 0 || name.size() - dot > 16)
        dot = name.size();
    QByteArray stem = name.left(dot);
    const QByteArray ext = name.mid(dot);
    const QByteArray number = n == 1 ? QByteArray() : "." + QByteArray::number(n);
    const qsizetype room = kLongest - ext.size() - number.size();
    if (stem.size() > room) {
        qsizetype cut = room;
        // Never end inside a UTF-8 sequence.
        while (cut > 0 && (static_cast<unsigned char>(stem[cut]) & 0xC0) == 0x80)
            --cut;
        stem.truncate(cut);
    }
    return stem + number + ext;
}

// Renames without replacing; 0 or the system's errno.
int renameNoReplace(int fromFd, const char* from, int toFd, const char* to) {
    if (::renameat2(fromFd, from, toFd, to, RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system without the no-replace rename: look, then rename.
    struct stat st;
    if (::fstatat(toFd, to, &st, AT_SYMLINK_NOFOLLOW) == 0)
        return EEXIST;
    return ::renameat(fromFd, from, toFd, to) == 0 ? 0 : errno;
}

// Moves the entry into the trash; false (nothing changed) when this trash
// cannot take it.
bool moveInto(const Trash& trash, int folderFd, const QByteArray& name,
              const QByteArray& originalPath) {
    const QByteArray path = trash.relative
                                ? originalPath.mid(trash.top.size() + (trash.top == "/" ? 0 : 1))
                                : originalPath;
    const QByteArray info =
        "[Trash Info]\nPath=" + encodedPath(path) + "\nDeletionDate=" + deletionDate() + "\n";
    for (int n = 1; n < 10000; ++n) {
        const QByteArray candidate = candidateName(name, n);
        const QByteArray infoName = candidate + ".trashinfo";
        // The info file is claimed first: its exclusive creation is what
        // keeps two deletions from taking the same name.
        const int infoFd = ::openat(trash.info.get(), infoName.constData(),
                                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (infoFd < 0) {
            if (errno == EEXIST)
                continue;
            return false;
        }
        const bool written = writeAll(infoFd, info);
        const bool closed = ::close(infoFd) == 0;
        if (written && closed) {
            const int code = renameNoReplace(folderFd, name.constData(), trash.files.get(),
                                             candidate.constData());
            if (code == 0)
                return true;
            ::unlinkat(trash.info.get(), infoName.constData(), 0);
            if (code == EEXIST)
                continue; // a file in files/ without its info: the next name
            return false;
        }
        ::unlinkat(trash.info.get(), infoName.constData(), 0);
        return false;
    }
    return false;
}

} // namespace

Disposal moveToTrashOrDelete(int folderFd, const QByteArray& name) {
    if (name.isEmpty() || name == "." || name == ".." || name.contains('/') || name.contains('\0'))
        refuse(EINVAL);
    struct stat st;
    if (::fstatat(folderFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        refuse(errno);
    if (S_ISDIR(st.st_mode))
        refuse(EISDIR, "It is a folder, not a file");

    if (const std::optional<QByteArray> folder = realPathOf(folderFd)) {
        const QByteArray original = (*folder == "/" ? QByteArray() : *folder) + "/" + name;
        // An entry on the home trash's file system goes there or nowhere; the
        // volumes' own trashes are for the other file systems.
        const QByteArray home = homeTrashPath();
        const std::optional<Trash> trash = !home.isEmpty() && deviceOfNearest(home) == st.st_dev
                                               ? homeTrash(home, st.st_dev)
                                               : volumeTrash(*folder, st.st_dev);
        if (trash && moveInto(*trash, folderFd, name, original))
            return Disposal::Trashed;
    }
    if (::unlinkat(folderFd, name.constData(), 0) != 0)
        refuse(errno);
    return Disposal::Removed;
}

Disposal moveToTrashOrDelete(const QByteArray& path) {
    if (path.contains('\0'))
        refuse(EINVAL);
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? "/" : path.left(slash);
    const QByteArray name = path.mid(slash + 1);
    const Fd folderFd(::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folderFd.valid())
        refuse(errno);
    return moveToTrashOrDelete(folderFd.get(), name);
}

} // namespace lumiver::trash
