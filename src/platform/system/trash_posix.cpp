// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/trash.h"

#include "platform/system/error.h"
#include "platform/system/fd.h"
#include "platform/system/file_names.h"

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

// A trash's path as the question to the user names it.
QString quoted(const QByteArray& path) { return "'" + isolatedName(decodeName(path)) + "'"; }

QString reasonOf(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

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

// What is wrong with a folder of a trash, or empty when nothing is: it must
// be a real folder (never a link) of our own on the entry's device.
QString faultOf(const struct stat& st, dev_t device) {
    if (S_ISLNK(st.st_mode))
        return "is a link";
    if (!S_ISDIR(st.st_mode))
        return "is not a folder";
    if (st.st_uid != ::getuid())
        return "belongs to another user";
    if (st.st_dev != device)
        return "is on another volume";
    return {};
}

// A folder of a trash, made if missing and checked; `path` names it for the
// reason why it cannot serve, which goes into `why`.
Fd ownFolder(int parentFd, const char* name, dev_t device, const QByteArray& path, QString& why) {
    if (::mkdirat(parentFd, name, 0700) != 0 && errno != EEXIST) {
        // On the entry's own device: the entry cannot be removed either.
        if (errno == EROFS)
            refuse(EROFS);
        why = "the trash folder " + quoted(path) + " cannot be made: " + reasonOf(errno);
        return Fd();
    }
    struct stat st;
    if (::fstatat(parentFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        why = "the trash folder " + quoted(path) + " cannot be used: " + reasonOf(errno);
        return Fd();
    }
    if (const QString fault = faultOf(st, device); !fault.isEmpty()) {
        why = "the trash folder " + quoted(path) + " " + fault;
        return Fd();
    }
    Fd fd(::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat opened;
    if (!fd.valid() || ::fstat(fd.get(), &opened) != 0 || opened.st_dev != st.st_dev ||
        opened.st_ino != st.st_ino) {
        why = "the trash folder " + quoted(path) + " changed while it was opened";
        return Fd();
    }
    return fd;
}

struct Trash {
    Fd files, info;
    // The home trash keeps absolute paths; a volume's trash keeps them
    // relative to the volume's top folder.
    bool relative = false;
    QByteArray top;
    // Its path, for the reason why it could not take a file.
    QByteArray path;
};

bool openParts(Trash& trash, int trashFd, dev_t device, QString& why) {
    trash.files = ownFolder(trashFd, "files", device, trash.path + "/files", why);
    if (!trash.files.valid())
        return false;
    trash.info = ownFolder(trashFd, "info", device, trash.path + "/info", why);
    return trash.info.valid();
}

// The trash in the home folder, made where missing: its own folder and its
// parts real folders of the user's, on the entry's device.
std::optional<Trash> homeTrash(const QByteArray& path, dev_t device, QString& why) {
    const Fd parent = makeFolders(parentOf(path));
    if (!parent.valid()) {
        if (errno == EROFS)
            refuse(EROFS);
        why = "the trash folder " + quoted(path) + " cannot be made: " + reasonOf(errno);
        return std::nullopt;
    }
    const QByteArray name = path.mid(path.lastIndexOf('/') + 1);
    Trash trash;
    trash.path = path;
    const Fd fd = ownFolder(parent.get(), name.constData(), device, path, why);
    if (!fd.valid() || !openParts(trash, fd.get(), device, why))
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
// sticky folder, else $topdir/.Trash-$uid of our own. When neither serves,
// `why` says what is wrong with each.
std::optional<Trash> volumeTrash(const QByteArray& folder, dev_t device, QString& why) {
    const QByteArray top = topOfVolume(folder, device);
    const QByteArray base = top == "/" ? QByteArray() : top;
    const Fd topFd(::open(top.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!topFd.valid()) {
        why = "the top folder of its volume, " + quoted(top) +
              ", cannot be opened: " + reasonOf(errno);
        return std::nullopt;
    }
    const std::string uid = std::to_string(::getuid());
    Trash trash;
    trash.relative = true;
    trash.top = top;

    // A shared trash that is there but may not be used is passed over, as
    // the freedesktop.org rules ask; it is named only when the own one
    // fails too.
    QString sharedFault;
    struct stat shared;
    const QByteArray sharedPath = base + "/.Trash";
    if (::fstatat(topFd.get(), ".Trash", &shared, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISLNK(shared.st_mode))
            sharedFault = "the shared trash folder " + quoted(sharedPath) + " is a link";
        else if (!S_ISDIR(shared.st_mode))
            sharedFault = "the shared trash folder " + quoted(sharedPath) + " is not a folder";
        else if (!(shared.st_mode & S_ISVTX))
            sharedFault = "the shared trash folder " + quoted(sharedPath) + " is not sticky";
        else if (shared.st_dev != device)
            sharedFault = "the shared trash folder " + quoted(sharedPath) + " is on another volume";
        if (sharedFault.isEmpty()) {
            const Fd sharedFd(
                ::openat(topFd.get(), ".Trash", O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            trash.path = sharedPath + "/" + QByteArray::fromStdString(uid);
            const Fd mine = sharedFd.valid() ? ownFolder(sharedFd.get(), uid.c_str(), device,
                                                         trash.path, sharedFault)
                                             : Fd();
            if (mine.valid() && openParts(trash, mine.get(), device, sharedFault))
                return trash;
        }
    }
    const std::string own = ".Trash-" + uid;
    trash.path = base + "/" + QByteArray::fromStdString(own);
    const Fd mine = ownFolder(topFd.get(), own.c_str(), device, trash.path, why);
    if (mine.valid() && openParts(trash, mine.get(), device, why))
        return trash;
    if (!sharedFault.isEmpty())
        why = sharedFault + ", and " + why;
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

// A failure that leaves nothing to ask about: the file's own volume is
// read-only, or its folder refuses to give it up; removing it for good
// would fail just the same.
bool blocksRemovalToo(int code) { return code == EROFS || code == EACCES || code == EPERM; }

// Moves the entry into the trash; false (nothing changed) when this trash
// cannot take it, with the reason in `why`. Throws when the entry cannot be
// moved anywhere.
bool moveInto(const Trash& trash, int folderFd, const QByteArray& name,
              const QByteArray& originalPath, QString& why) {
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
            const int code = errno;
            if (code == EEXIST)
                continue;
            if (code == EROFS)
                refuse(code);
            why = "the trash " + quoted(trash.path) + " cannot take it: " + reasonOf(code);
            return false;
        }
        int code = writeAll(infoFd, info.constData(), std::size_t(info.size())) ? 0 : errno;
        if (::close(infoFd) != 0 && code == 0)
            code = errno;
        if (code == 0) {
            code = renameNoReplace(folderFd, name.constData(), trash.files.get(),
                                   candidate.constData());
            if (code == 0)
                return true;
            ::unlinkat(trash.info.get(), infoName.constData(), 0);
            if (code == EEXIST)
                continue; // a file in files/ without its info: the next name
            if (blocksRemovalToo(code))
                refuse(code);
            why = code == EXDEV
                      ? "the trash " + quoted(trash.path) + " is on another mount than the file (" +
                            reasonOf(code) + ")"
                      : "the trash " + quoted(trash.path) + " cannot take it: " + reasonOf(code);
            return false;
        }
        ::unlinkat(trash.info.get(), infoName.constData(), 0);
        why = "the trash " + quoted(trash.path) + " cannot take it: " + reasonOf(code);
        return false;
    }
    why = "the trash " + quoted(trash.path) + " has no free name for it";
    return false;
}

} // namespace

TrashResult moveToTrash(int folderFd, const QByteArray& name) {
    if (name.isEmpty() || name == "." || name == ".." || name.contains('/') || name.contains('\0'))
        refuse(EINVAL);
    struct stat st;
    if (::fstatat(folderFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        refuse(errno);
    if (S_ISDIR(st.st_mode))
        refuse(EISDIR, "It is a folder, not a file");

    const std::optional<QByteArray> folder = realPathOf(folderFd);
    if (!folder)
        return {false, "where its folder is cannot be told, so no trash can record it"};
    const QByteArray original = (*folder == "/" ? QByteArray() : *folder) + "/" + name;
    // An entry on the home trash's file system goes there or nowhere; the
    // volumes' own trashes are for the other file systems.
    const QByteArray home = homeTrashPath();
    QString why;
    std::optional<Trash> trash;
    if (!home.isEmpty() && deviceOfNearest(home) == st.st_dev) {
        trash = homeTrash(home, st.st_dev, why);
    } else {
        trash = volumeTrash(*folder, st.st_dev, why);
        if (!trash)
            why = "it is on another volume than the home trash, and " + why;
    }
    if (trash && moveInto(*trash, folderFd, name, original, why))
        return {true, {}};
    return {false, why};
}

TrashResult moveToTrash(const QByteArray& path) {
    if (path.contains('\0'))
        refuse(EINVAL);
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? "/" : path.left(slash);
    const QByteArray name = path.mid(slash + 1);
    const Fd folderFd(::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folderFd.valid())
        refuse(errno);
    return moveToTrash(folderFd.get(), name);
}

} // namespace lumiver::trash

namespace lumiver {

QString trashName() { return QStringLiteral("Trash"); }

} // namespace lumiver
