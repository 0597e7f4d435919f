#include "platform/file_services.h"

#include "platform/error.h"
#include "platform/file_names.h"
#include "platform/trash.h"

#include <QByteArray>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumiver::fileservices {

namespace {

// Owns one file descriptor; closing on every way out keeps failures from
// leaking descriptors.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { reset(); }

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    void reset() {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }
    // Closes now and reports the system's answer: on some file systems (NFS)
    // a failed write shows up only here.
    int close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0 ? 0 : errno;
    }

private:
    int fd_;
};

// A temporary entry in the target folder that disappears unless released.
class TemporaryEntry {
public:
    TemporaryEntry(int dirFd, std::string name) : dirFd_(dirFd), name_(std::move(name)) {}
    TemporaryEntry(const TemporaryEntry&) = delete;
    TemporaryEntry& operator=(const TemporaryEntry&) = delete;
    ~TemporaryEntry() {
        if (!name_.empty()) {
            const int saved = errno;
            ::unlinkat(dirFd_, name_.c_str(), 0);
            errno = saved;
        }
    }
    const char* name() const { return name_.c_str(); }
    void release() { name_.clear(); }

private:
    int dirFd_;
    std::string name_;
};

// A copy step that failed: the system's errno and, where the errno alone
// would mislead, words of our own.
struct Failure {
    int code;
    std::string reason;
};

[[noreturn]] void fail(int code, std::string reason = {}) {
    throw Failure{code, std::move(reason)};
}

// The path as a user reads it inside a sentence: its shown copy (a NUL
// shows as an escape, so it cannot end the message early), isolated so that
// it cannot reorder the words around it, in quotes.
std::string quoted(const QString& path) {
    // Appended rather than "'" + ...: g++ 12 at -O3 warns falsely (-Wrestrict)
    // on inserting at the front of a temporary string.
    std::string out(1, '\'');
    out += isolatedName(decodeName(nativePath(path))).toStdString();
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

const char* kindOf(mode_t mode) {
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
    fail(EINVAL, std::string("The source is ") + kindOf(st.st_mode) + ", not a regular file");
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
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

// Creates ".lumiver-XXXXXX" in the folder; the dot keeps it out of file lists.
Fd createTemporary(int dirFd, std::string& name) {
    static constexpr char kAlphabet[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device device;
    std::mt19937 random(device());
    std::uniform_int_distribution<int> pick(0, int(sizeof kAlphabet) - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = ".lumiver-";
        for (int i = 0; i < 6; ++i)
            name += kAlphabet[pick(random)];
        const int fd = ::openat(dirFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0)
            return Fd(fd);
        if (errno != EEXIST)
            fail(errno);
    }
    fail(EEXIST, "No free name for a temporary file in the target folder");
}

void writeAll(int fd, const char* data, std::size_t size, off_t offset) {
    while (size > 0) {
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

bool copyFileRangeUnsupported(int code) {
    return code == EXDEV || code == EINVAL || code == ENOSYS || code == EOPNOTSUPP;
}

// Copies bytes [from, to) to the same place in out. Returns where the source
// actually ended, which is short of `to` only when it shrank meanwhile.
off_t copyRange(int in, int out, off_t from, off_t to, bool& kernelCopy) {
    off_t offset = from;
    while (kernelCopy && offset < to) {
        off_t inOffset = offset;
        off_t outOffset = offset;
        const std::size_t chunk = std::size_t(std::min<off_t>(to - offset, off_t(1) << 30));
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
    }
    return offset;
}

// Copies the data regions of the source and leaves its holes unwritten, so a
// sparse file stays sparse; then fixes the length, which covers a trailing hole.
void copyContents(int in, int out, off_t size) {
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
        const off_t reached = copyRange(in, out, data, hole, kernelCopy);
        if (reached < hole) {
            size = reached;
            break;
        }
        offset = hole;
    }
    if (::ftruncate(out, size) != 0)
        fail(errno);
}

void carryAttributes(int out, const struct stat& st) {
    if (::fchmod(out, st.st_mode & 07777) != 0)
        fail(errno);
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    if (::futimens(out, times) != 0)
        fail(errno);
}

void requireAbsent(int dirFd, const char* name) {
    struct stat st;
    if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0)
        fail(EEXIST);
    if (errno != ENOENT)
        fail(errno);
}

// Moves the finished temporary file to its name, never over an existing entry.
void moveIntoPlace(int dirFd, const char* from, const char* to) {
    if (::renameat2(dirFd, from, dirFd, to, RENAME_NOREPLACE) == 0)
        return;
    if (errno != EINVAL && errno != ENOSYS)
        fail(errno);
    // No RENAME_NOREPLACE here: a hard link also refuses an existing name.
    if (::linkat(dirFd, from, dirFd, to, 0) != 0)
        fail(errno);
    if (::unlinkat(dirFd, from, 0) != 0) {
        const int code = errno;
        ::unlinkat(dirFd, to, 0);
        fail(code);
    }
}

void copyBytes(const QByteArray& source, const QByteArray& target) {
    // Look before opening: opening a device can have effects of its own.
    struct stat before;
    if (::stat(source.constData(), &before) != 0)
        fail(errno);
    requireRegular(before);

    // O_NONBLOCK: should the name turn into a FIFO meanwhile, opening it must
    // not wait for a writer.
    Fd in(::open(source.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!in.valid())
        fail(errno);
    struct stat st;
    if (::fstat(in.get(), &st) != 0)
        fail(errno);
    requireRegular(st);

    QByteArray folder, name;
    splitPath(target, folder, name);
    if (name.isEmpty())
        fail(EISDIR, "The target names a folder, not a file");

    Fd dir(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.valid()) {
        const int code = errno;
        fail(code, "The folder '" + isolatedName(decodeName(folder)).toStdString() +
                       "' cannot be opened: " + reasonFor(code));
    }

    struct stat existing;
    if (::fstatat(dir.get(), name.constData(), &existing, 0) == 0 && sameFile(existing, st))
        fail(EEXIST, "Source and target are the same file");
    requireAbsent(dir.get(), name.constData());

    std::string temporaryName;
    Fd out = createTemporary(dir.get(), temporaryName);
    TemporaryEntry temporary(dir.get(), temporaryName);

    // The target may have appeared while the temporary was made; a cheap look
    // spares copying a large file only to be refused at the end.
    requireAbsent(dir.get(), name.constData());

    copyContents(in.get(), out.get(), st.st_size);
    carryAttributes(out.get(), st);
    // No fsync: as with cp and the desktop's file managers, a copy to a new
    // name is done once the system holds its data. Flushing it to the disk
    // would hold the window for a multiple of the copy's time, to protect
    // nothing that existed before; what a file system reports late (NFS)
    // still comes at close.
    if (const int code = out.close())
        fail(code);

    moveIntoPlace(dir.get(), temporary.name(), name.constData());
    temporary.release();
}

} // namespace

std::int64_t fileLength(const QString& path) {
    QByteArray bytes;
    if (!systemPath(path, bytes))
        throw Error("Cannot read the length of " + quoted(path) + ": " + reasonFor(EINVAL), EINVAL);
    struct stat st;
    if (::stat(bytes.constData(), &st) != 0) {
        const int code = errno;
        throw Error("Cannot read the length of " + quoted(path) + ": " + reasonFor(code), code);
    }
    return std::int64_t(st.st_size);
}

void deleteFile(const QString& path) {
    const auto refuse = [&path](int code, const std::string& reason) {
        throw Error("Cannot delete " + quoted(path) + ": " + reason, code);
    };
    QByteArray bytes;
    if (!systemPath(path, bytes))
        refuse(EINVAL, reasonFor(EINVAL));
    struct stat st;
    if (::lstat(bytes.constData(), &st) != 0) {
        const int code = errno;
        refuse(code, reasonFor(code));
    }
    if (S_ISDIR(st.st_mode))
        refuse(EISDIR, "It is a folder, not a file");
    try {
        trash::moveToTrashOrDelete(bytes);
    } catch (const Error& e) {
        refuse(e.code(), e.what());
    }
}

void copyFile(const QString& source, const QString& target) {
    const std::string what = "Cannot copy " + quoted(source) + " to " + quoted(target) + ": ";
    QByteArray sourceBytes, targetBytes;
    if (!systemPath(source, sourceBytes) || !systemPath(target, targetBytes))
        throw Error(what + reasonFor(EINVAL), EINVAL);
    try {
        copyBytes(sourceBytes, targetBytes);
    } catch (const Failure& failure) {
        throw Error(what + (failure.reason.empty() ? reasonFor(failure.code) : failure.reason),
                    failure.code);
    }
}

} // namespace lumiver::fileservices
