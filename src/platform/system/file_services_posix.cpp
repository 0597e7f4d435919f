// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/file_services.h"

#include "platform/system/ending_signals.h"
#include "platform/system/failed_step.h"
#include "platform/system/fd.h"
#include "platform/system/file_error.h"
#include "platform/system/file_names.h"
#include "platform/system/progress.h"
#include "platform/system/trash.h"

#include <QByteArray>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumiver::fileservices {

namespace {

// The path as a user reads it inside a sentence: its shown copy (a NUL
// shows as an escape, so it cannot end the message early), isolated so that
// it cannot reorder the words around it, in quotes.
std::string quoted(const QString& path) {
    return "'" + isolatedName(decodeName(nativePath(path))).toStdString() + "'";
}

std::string quotedFolder(const QByteArray& folder) {
    std::string out(1, '\'');
    out += isolatedName(decodeName(folder)).toStdString();
    out += '\'';
    return out;
}

std::string reasonFor(int code) { return std::strerror(code); }

// The bytes handed to the system. An embedded NUL would silently cut the path
// short and name another file, so such a path names nothing.
bool systemPath(const QString& path, QByteArray& out) {
    out = nativePath(path);
    return !out.isEmpty() && !out.contains('\0');
}

const char* entryKindOf(mode_t mode) {
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a pipe";
    if (S_ISSOCK(mode))
        return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    return "not a regular file";
}

void requireRegular(const struct stat& st) {
    if (S_ISREG(st.st_mode))
        return;
    if (S_ISDIR(st.st_mode))
        fail(EISDIR, "The source is a folder, not a file");
    fail(EINVAL, std::string("The source is ") + entryKindOf(st.st_mode) + ", not a regular file");
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

FileStamp stampOf(const struct stat& st) {
    return {true,
            std::uint64_t(st.st_dev),
            std::uint64_t(st.st_ino),
            std::uint32_t(st.st_mode & S_IFMT),
            std::int64_t(st.st_size),
            std::int64_t(st.st_mtim.tv_sec),
            std::int64_t(st.st_mtim.tv_nsec)};
}

// What the name is now, the entry itself or, with `follow`, what it reaches:
// nothing when there is nothing under it. Another failure to look is the
// caller's failure.
FileStamp stampAt(int dirFd, const char* name, bool follow) {
    struct stat st;
    if (::fstatat(dirFd, name, &st, follow ? 0 : AT_SYMLINK_NOFOLLOW) == 0)
        return stampOf(st);
    if (errno != ENOENT)
        fail(errno);
    return {};
}

[[noreturn]] void failChanged() {
    throw Failure{ESTALE, "It is not the file that was selected", FileFailure::FileChanged,
                  FileSide::Source};
}

// The entry an action removes must be the one shown when it was selected.
void requireSelectedEntry(int dirFd, const char* name, const FileIdentity& identity) {
    if (identity.known && stampAt(dirFd, name, false) != identity.entry)
        failChanged();
}

// Splits a collapsed path into its folder and its last name.
void splitPath(const QByteArray& path, QByteArray& folder, QByteArray& name) {
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0) {
        folder = ".";
        name = path;
    } else {
        folder = slash == 0 ? QByteArray("/") : path.left(slash);
        name = path.mid(slash + 1);
    }
}

// Opens the folder a name is looked up in and, when its identity is known,
// makes sure it is still that folder. Everything afterwards is done relative
// to the returned descriptor, so there is no moment at which the path could
// be swapped between the check and the act.
Fd openFolder(const QByteArray& folder, const FolderId& expected, FileSide side) {
    Fd dir(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.valid()) {
        const int code = errno;
        // A shown folder that went away; a target folder that cannot be
        // opened is the target's own failure.
        if (expected.known && side == FileSide::Source)
            failFolder(code, FileFailure::FolderGone, side, reasonFor(code));
        failFolder(code, kindOf(code), side,
                   "The folder " + quotedFolder(folder) + " cannot be opened: " + reasonFor(code));
    }
    if (!expected.known)
        return dir;
    struct stat st;
    if (::fstat(dir.get(), &st) != 0)
        failFolder(errno, FileFailure::FolderGone, side, reasonFor(errno));
    const FolderId now{std::uint64_t(st.st_dev), std::uint64_t(st.st_ino), true};
    if (now != expected)
        failFolder(ESTALE, FileFailure::FolderChanged, side,
                   "The folder " + quotedFolder(folder) + " is not the one that was shown");
    return dir;
}

// A named temporary is called ".lumiver-copy.BOOT.PID.XXXXXX": hidden from
// the file lists, and saying which start of the machine and which process
// made it, so that one left by a copy that was killed (SIGKILL, a power cut
// excepted: another boot) can be told from one still being written.
constexpr char kTemporaryStem[] = ".lumiver-copy.";

// The kernel's id of this start of the machine; empty where there is none,
// and then no temporary is ever taken for abandoned.
const std::string& bootId() {
    static const std::string id = [] {
        std::string text;
        const Fd fd(::open("/proc/sys/kernel/random/boot_id", O_RDONLY | O_CLOEXEC));
        char buffer[64];
        const ssize_t n = fd.valid() ? ::read(fd.get(), buffer, sizeof buffer) : -1;
        if (n > 0)
            text.assign(buffer, std::size_t(n));
        while (!text.empty() && text.back() == '\n')
            text.pop_back();
        const bool wellFormed =
            text.size() == 36 && text.find_first_not_of("0123456789abcdef-") == std::string::npos;
        return wellFormed ? text : std::string();
    }();
    return id;
}

// The process a temporary of this boot names, or 0 when the name is no such
// temporary: the stem, the boot id, digits, a dot and six letters or digits.
pid_t ownerOfTemporary(const char* name) {
    const std::string& boot = bootId();
    const std::string prefix = kTemporaryStem + boot + ".";
    if (boot.empty() || std::strncmp(name, prefix.c_str(), prefix.size()) != 0)
        return 0;
    const char* p = name + prefix.size();
    long long pid = 0;
    int digits = 0;
    for (; *p >= '0' && *p <= '9' && digits < 10; ++p, ++digits)
        pid = pid * 10 + (*p - '0');
    if (digits == 0 || *p != '.' || pid <= 0 || pid > std::numeric_limits<pid_t>::max())
        return 0;
    int letters = 0;
    for (++p; std::isalnum(static_cast<unsigned char>(*p)); ++p)
        ++letters;
    return letters == 6 && *p == '\0' ? pid_t(pid) : 0;
}

// Removes from the folder the temporaries that copies of this boot left when
// they were killed: only the user's own regular files, and only those whose
// process is gone (a process that lives may still be writing its copy).
void removeAbandonedTemporaries(int dirFd) {
    const int listed = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (!dir) {
        if (listed >= 0)
            ::close(listed);
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const pid_t owner = ownerOfTemporary(entry->d_name);
        if (owner == 0 || owner == ::getpid() || ::kill(owner, 0) == 0 || errno != ESRCH)
            continue;
        struct stat st;
        if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
            st.st_uid == ::getuid())
            ::unlinkat(dirFd, entry->d_name, 0);
    }
    ::closedir(dir);
}

// A size limit makes a write fail (EFBIG) rather than end the program. Set
// once for the process: copies on several workers would undo each other's
// setting. Started programs get the default back (child_processes).
void sizeLimitAsFailure() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        ::sigemptyset(&ignore.sa_mask);
        ::sigaction(SIGXFSZ, &ignore, nullptr);
    });
}

// Before each step that changes a file: a copy the user cancelled changes
// nothing more, even when the window stopped waiting for it long ago.
void stopIfCancelled(Progress* progress) {
    if (progress)
        progress->stopIfCancelled();
}

// The named temporary the copy on this thread writes, if any: its writes
// say so (RegisteredTemporary::Writing), so that the end of the program can
// tell a write under way from one that hangs.
thread_local const RegisteredTemporary* writtenTemporary = nullptr;

using Writing = RegisteredTemporary::Writing;

// The file a copy writes: unnamed (O_TMPFILE) where the file system can, so
// that nothing is left whatever ends the program; else a hidden named file
// that failures remove, and the end of the program too (ending_signals.h).
class Output {
public:
    Output(int dirFd, mode_t mode) : dirFd_(dirFd) {
        const int fd = ::openat(dirFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
        if (fd >= 0) {
            fd_ = Fd(fd);
            return;
        }
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOSYS)
            fail(errno);
        // Only where named temporaries are made can a killed copy leave one.
        removeAbandonedTemporaries(dirFd);
        createNamed(mode);
    }
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;
    ~Output() {
        writtenTemporary = nullptr;
        if (named_)
            removeNamed();
    }

    int fd() const { return fd_.get(); }

    // Gives the finished file its name, never over an existing entry.
    void name(const char* to, Progress* progress) {
        stopIfCancelled(progress);
        if (named_) {
            nameNamed(to, progress);
            return;
        }
        char proc[64];
        std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd_.get());
        if (::linkat(AT_FDCWD, proc, dirFd_, to, AT_SYMLINK_FOLLOW) != 0) {
            const int code = errno;
            // Without /proc, the descriptor itself (needs a capability).
            if (code != ENOENT || ::linkat(fd_.get(), "", dirFd_, to, AT_EMPTY_PATH) != 0)
                fail(code);
        }
        if (const int code = fd_.close()) {
            ::unlinkat(dirFd_, to, 0);
            fail(code);
        }
    }

private:
    void createNamed(mode_t mode) {
        static constexpr char kAlphabet[] =
            "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        std::random_device device;
        std::mt19937 random(device());
        std::uniform_int_distribution<int> pick(0, int(sizeof kAlphabet) - 2);
        const std::string stem = kTemporaryStem + (bootId().empty() ? "unknown" : bootId()) + "." +
                                 std::to_string(::getpid()) + ".";
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string name = stem;
            for (int i = 0; i < 6; ++i)
                name += kAlphabet[pick(random)];
            int fd = -1;
            int code = 0;
            // Made and registered in one step, so that the end of the
            // program removes exactly the file made here and nothing else.
            registered_.create(dirFd_, name.c_str(), [&] {
                fd = ::openat(dirFd_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
                code = errno;
                return fd >= 0;
            });
            if (fd >= 0) {
                fd_ = Fd(fd);
                name_ = std::move(name);
                named_ = true;
                writtenTemporary = &registered_;
                return;
            }
            if (code != EEXIST)
                fail(code);
        }
        fail(EEXIST, "No free name for a temporary file in the target folder");
    }

    void nameNamed(const char* to, Progress* progress) {
        if (const int code = fd_.close())
            fail(code);
        int code = 0;
        if (registered_.settle([&] {
                if (::renameat2(dirFd_, name_.c_str(), dirFd_, to, RENAME_NOREPLACE) == 0)
                    return true;
                code = errno;
                return false;
            })) {
            named_ = false;
            return;
        }
        if (code != EINVAL && code != ENOSYS)
            fail(code);
        // No RENAME_NOREPLACE here: a hard link also refuses an existing name.
        stopIfCancelled(progress);
        if (::linkat(dirFd_, name_.c_str(), dirFd_, to, 0) != 0)
            fail(errno);
        code = 0;
        registered_.settle([&] {
            if (::unlinkat(dirFd_, name_.c_str(), 0) == 0)
                return true;
            code = errno;
            return false;
        });
        if (code != 0) {
            ::unlinkat(dirFd_, to, 0);
            fail(code);
        }
        named_ = false;
    }

    void removeNamed() {
        const int saved = errno;
        registered_.settle([this] {
            ::unlinkat(dirFd_, name_.c_str(), 0);
            return true;
        });
        named_ = false;
        errno = saved;
    }

    int dirFd_;
    Fd fd_;
    bool named_ = false;
    std::string name_;
    RegisteredTemporary registered_;
};

void writeAll(int fd, const char* data, std::size_t size, off_t offset) {
    while (size > 0) {
        const Writing writing(writtenTemporary);
        const ssize_t n = ::pwrite(fd, data, size, offset);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail(errno);
        }
        if (n == 0)
            fail(EIO);
        data += n;
        size -= std::size_t(n);
        offset += n;
    }
}

// After every chunk: the count for the progress dialog, and the user's
// Cancel, which stops the copy here; the unfinished file goes with the
// Output that holds it.
void chunkDone(off_t offset, Progress* progress) {
    copyChunkDone(std::int64_t(offset));
    if (progress) {
        progress->setDone(std::int64_t(offset));
        progress->stopIfCancelled();
    }
}

// Bytes the kernel copies per call: large enough to keep its speed, small
// enough that progress and Cancel are seen within a moment.
constexpr off_t kKernelChunk = off_t(64) << 20;

bool copyFileRangeUnsupported(int code) {
    return code == EXDEV || code == EINVAL || code == ENOSYS || code == EOPNOTSUPP;
}

// Copies bytes [from, to) to the same place in out. Returns where the source
// actually ended, which is short of `to` when the data ends sooner.
off_t copyRange(int in, int out, off_t from, off_t to, bool& kernelCopy, Progress* progress) {
    off_t offset = from;
    while (kernelCopy && offset < to) {
        off_t inOffset = offset;
        off_t outOffset = offset;
        const std::size_t chunk = std::size_t(std::min<off_t>(to - offset, kKernelChunk));
        // Not a write that holds the file throughout: the kernel reads the
        // source first, and a source that stopped answering holds it there.
        const ssize_t n = ::copy_file_range(in, &inOffset, out, &outOffset, chunk, 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (copyFileRangeUnsupported(errno)) {
                kernelCopy = false;
                break;
            }
            fail(errno);
        }
        if (n == 0) {
            // Either the end of the file or a file system that copies nothing
            // this way; plain reads tell the two apart.
            kernelCopy = false;
            break;
        }
        offset += n;
        chunkDone(offset, progress);
    }

    std::vector<char> buffer;
    while (offset < to) {
        if (buffer.empty())
            buffer.resize(std::size_t(128) * 1024);
        const std::size_t chunk = std::size_t(std::min<off_t>(to - offset, off_t(buffer.size())));
        const ssize_t n = ::pread(in, buffer.data(), chunk, offset);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail(errno);
        }
        if (n == 0)
            return offset;
        writeAll(out, buffer.data(), std::size_t(n), offset);
        offset += n;
        chunkDone(offset, progress);
    }
    return offset;
}

// Copies the data regions of the source and leaves its holes unwritten, so a
// sparse file stays sparse; then reads on to the true end of the data, which
// a file that reports no length (a link into /proc) has all the same, and
// fixes the length, which covers a trailing hole. Returns the bytes copied.
off_t copyContents(int in, int out, off_t size, Progress* progress) {
    bool kernelCopy = true;
    off_t offset = 0;
    while (offset < size) {
        off_t data = ::lseek(in, offset, SEEK_DATA);
        off_t hole = size;
        if (data < 0) {
            if (errno == ENXIO)
                break;     // only a hole remains
            data = offset; // holes unknown here: copy everything
        } else if (data >= size) {
            break;
        } else {
            hole = ::lseek(in, data, SEEK_HOLE);
            if (hole <= data || hole > size)
                hole = size;
        }
        const off_t reached = copyRange(in, out, data, hole, kernelCopy, progress);
        if (reached < hole) {
            size = reached;
            break;
        }
        offset = hole;
    }
    bool plainReads = false;
    const off_t end =
        copyRange(in, out, size, std::numeric_limits<off_t>::max(), plainReads, progress);
    const Writing writing(writtenTemporary);
    if (::ftruncate(out, end) != 0)
        fail(errno);
    return end;
}

// A source written to while it was read gives a copy of no moment in time.
void requireUnchanged(int in, const struct stat& before, off_t copied) {
    struct stat after;
    if (::fstat(in, &after) != 0)
        fail(errno);
    const bool sameTime = after.st_mtim.tv_sec == before.st_mtim.tv_sec &&
                          after.st_mtim.tv_nsec == before.st_mtim.tv_nsec;
    // A length of 0 is what files made up on reading report (/proc); their
    // data is what was read.
    const bool sizeHeld = before.st_size == 0 || copied == before.st_size;
    if (after.st_size != before.st_size || !sameTime || !sizeHeld)
        fail(EAGAIN, "The source changed while it was copied");
}

void requireAbsent(int dirFd, const char* name) {
    struct stat st;
    if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0)
        fail(EEXIST);
    if (errno != ENOENT)
        fail(errno);
}

void copyBytes(const QByteArray& source, const QByteArray& target, const FolderId& sourceFolder,
               const FolderId& targetFolder, const FileIdentity& identity, Progress* progress) {
    QByteArray fromFolder, fromName, toFolder, toName;
    splitPath(source, fromFolder, fromName);
    splitPath(target, toFolder, toName);
    if (fromName.isEmpty())
        fail(EISDIR, "The source names a folder, not a file");
    if (toName.isEmpty())
        fail(EISDIR, "The target names a folder, not a file");

    const Fd from = openFolder(fromFolder, sourceFolder, FileSide::Source);
    // Look before opening: opening a device can have effects of its own.
    struct stat before;
    if (::fstatat(from.get(), fromName.constData(), &before, 0) != 0) {
        const int code = errno;
        if (code == ENOENT && identity.known && identity.file.exists)
            failChanged();
        fail(code);
    }
    if (identity.known && stampOf(before) != identity.file)
        failChanged();
    requireRegular(before);

    // O_NONBLOCK: should the name turn into a FIFO meanwhile, opening it must
    // not wait for a writer.
    Fd in(::openat(from.get(), fromName.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!in.valid())
        fail(errno);
    struct stat st;
    if (::fstat(in.get(), &st) != 0)
        fail(errno);
    // What was opened is what is copied: it must be the file selected, not
    // one that a link put under the name after the look above reaches.
    if (identity.known && stampOf(st) != identity.file)
        failChanged();
    requireRegular(st);

    const Fd dir = openFolder(toFolder, targetFolder, FileSide::Target);

    struct stat existing;
    if (::fstatat(dir.get(), toName.constData(), &existing, 0) == 0 && sameFile(existing, st))
        fail(EEXIST, "Source and target are the same file");
    requireAbsent(dir.get(), toName.constData());

    sizeLimitAsFailure();
    // The permission bits alone, as the umask allows them at creation: a copy
    // never gains set-user-ID, set-group-ID or sticky.
    Output out(dir.get(), st.st_mode & 0777);

    // The target may have appeared meanwhile; a cheap look spares copying a
    // large file only to be refused at the end.
    requireAbsent(dir.get(), toName.constData());

    if (progress)
        progress->setTotal(std::int64_t(st.st_size));
    const off_t length = copyContents(in.get(), out.fd(), st.st_size, progress);
    requireUnchanged(in.get(), st, length);
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    {
        const Writing writing(writtenTemporary);
        if (::futimens(out.fd(), times) != 0)
            fail(errno);
    }
    // No fsync: as with cp and the desktop's file managers, a copy to a new
    // name is done once the system holds its data. Flushing it to the disk
    // would hold the window for a multiple of the copy's time, to protect
    // nothing that existed before; what a file system reports late (NFS)
    // still comes at close.
    // A Cancel that came after the last chunk still leaves no copy.
    out.name(toName.constData(), progress);
}

[[noreturn]] void raise(const std::string& what, const Failure& failure) {
    const std::string reason = failure.reason.empty() ? reasonFor(failure.code) : failure.reason;
    throw FileError(what + reason, failure.code, failure.kind, failure.side, reason);
}

} // namespace

FileDetails fileDetails(const QString& path, const FolderId& folder) {
    const std::string what = "Cannot read the length of " + quoted(path) + ": ";
    try {
        QByteArray bytes;
        if (!systemPath(path, bytes))
            fail(EINVAL);
        QByteArray folderPath, name;
        splitPath(bytes, folderPath, name);
        // Without a known folder, the path as it stands.
        const Fd dir = folder.known ? openFolder(folderPath, folder, FileSide::Source) : Fd();
        const int dirFd = folder.known ? dir.get() : AT_FDCWD;
        const QByteArray& looked = folder.known ? name : bytes;
        FileDetails details;
        details.identity.known = true;
        struct stat st;
        if (::fstatat(dirFd, looked.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return details;
        details.identity.entry = stampOf(st);
        if (S_ISLNK(st.st_mode) && ::fstatat(dirFd, looked.constData(), &st, 0) != 0)
            return details;
        details.identity.file = stampOf(st);
        details.length = std::int64_t(st.st_size);
        return details;
    } catch (const Failure& failure) {
        raise(what, failure);
    }
}

namespace {

// Opens the folder of a file to remove and checks the entry against the
// selection; the name is left in `name`.
Fd folderToRemoveFrom(const QString& path, const FolderId& folder, const FileIdentity& identity,
                      QByteArray& name) {
    QByteArray bytes;
    if (!systemPath(path, bytes))
        fail(EINVAL);
    QByteArray folderPath;
    splitPath(bytes, folderPath, name);
    if (name.isEmpty())
        fail(EISDIR, "It is a folder, not a file");
    Fd dir = openFolder(folderPath, folder, FileSide::Source);
    requireSelectedEntry(dir.get(), name.constData(), identity);
    struct stat st;
    if (::fstatat(dir.get(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        fail(errno);
    if (S_ISDIR(st.st_mode))
        fail(EISDIR, "It is a folder, not a file");
    return dir;
}

} // namespace

TrashResult moveToTrash(const QString& path, const FolderId& folder, const FileIdentity& identity,
                        Progress* progress) {
    const std::string what = "Cannot delete " + quoted(path) + ": ";
    try {
        QByteArray name;
        const Fd dir = folderToRemoveFrom(path, folder, identity, name);
        stopIfCancelled(progress);
        try {
            return trash::moveToTrash(dir.get(), name);
        } catch (const Error& e) {
            fail(e.code(), e.what());
        }
    } catch (const Failure& failure) {
        raise(what, failure);
    }
}

void deleteForGood(const QString& path, const FolderId& folder, const FileIdentity& identity,
                   Progress* progress) {
    const std::string what = "Cannot delete " + quoted(path) + ": ";
    try {
        QByteArray name;
        const Fd dir = folderToRemoveFrom(path, folder, identity, name);
        stopIfCancelled(progress);
        if (::unlinkat(dir.get(), name.constData(), 0) != 0)
            fail(errno);
    } catch (const Failure& failure) {
        raise(what, failure);
    }
}

void copyFile(const QString& source, const QString& target, const FolderId& sourceFolder,
              const FolderId& targetFolder, const FileIdentity& identity, Progress* progress) {
    const std::string what = "Cannot copy " + quoted(source) + " to " + quoted(target) + ": ";
    try {
        QByteArray sourceBytes, targetBytes;
        if (!systemPath(source, sourceBytes) || !systemPath(target, targetBytes))
            fail(EINVAL);
        copyBytes(sourceBytes, targetBytes, sourceFolder, targetFolder, identity, progress);
    } catch (const Failure& failure) {
        raise(what, failure);
    }
}

// Weak: tools and tests put a version of their own in its place.
__attribute__((weak)) void copyChunkDone(std::int64_t) {}

} // namespace lumiver::fileservices
