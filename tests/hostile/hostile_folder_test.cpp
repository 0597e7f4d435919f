// SPDX-License-Identifier: GPL-3.0-or-later
// A game folder built to break things, and the real window driven through
// every action on it: opening each folder, selecting each file (clicks and
// arrow keys), deleting, copying into four kinds of destination, launching
// each level in both programs and playing each music file.
//
// After every step the test checks that
// - the disk changed only where the action says: a manifest of every entry
//   under the test's root (type, permissions, size, link count, identity,
//   modification time, link target, a digest of the contents), taken before
//   and compared after with the expected change applied; the 30,000-file
//   folder, built once per process, is compared once at the end of its case;
// - the window's lists and counts agree with the folder on disk;
// - the action returned at all: a watchdog thread aborts the process, naming
//   the action, when one does not return within a generous bound. Nothing
//   here measures speed.
//
// On Windows the folder holds what Windows names can hold instead of what
// only Linux names can (newlines, bytes that are not UTF-8, FIFOs, sockets,
// links, modes): device names, trailing dots and blanks, paths past MAX_PATH,
// names that differ only in case, lone surrogates where the file system
// keeps them; the manifest's permissions are the file attributes there.
//
// Message boxes are recorded, never shown. The stand-ins for JCS, Jazz2 and
// the desktop's opener record how they were started in a folder outside the
// game folder, so the manifest changes only where an action names.

#include <QApplication>
#include <QByteArray>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QListView>
#include <QLocale>
#include <QMenuBar>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <compare>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#ifdef _WIN32
#include "platform/system/win32.h"
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include "platform/system/file_names.h"
#include "platform/toolkit/list_row_model.h"
#include "platform/toolkit/list_view.h"
#include "support/fixtures.h"
#include "support/printing.h"
#include "support/processes.h"
#include "support/raw_files.h"
#include "support/stand_ins.h"
#ifndef _WIN32
#include "support/tmpfs.h"
#endif
#include "support/user_input.h"
#include "support/waiting.h"
#include "windows/form1.h"

namespace lumiver {
namespace {

// ---------------------------------------------------------------------------
// Bytes as a reader can see them in a failure.

std::string shown(const QByteArray& bytes) {
    std::string out;
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7F && c != '\\') {
            out += c;
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", u);
            out += hex;
        }
    }
    return out;
}

std::string shown(const QString& name) { return shown(encodeName(name)); }

using test::chooseMenu;
#ifndef _WIN32
using test::runningAsRoot;
#endif

// Facts of this run that change what a step shows (root reads everything).
void note(const std::string& text) {
    std::cout << "[ NOTE     ] " << text << std::endl;
    ::testing::Test::RecordProperty("note", text);
}

// The test's paths are bytes with "/" between the names, on Windows too
// ("c:/users/..."), where a name never holds one. The program's own form of
// a path, and a path the program shows in the test's form:
QString programForm(const QByteArray& path) { return test::platformPath(decodeName(path)); }
QByteArray testForm(const QString& path) {
    QByteArray bytes = encodeName(path);
    if (kSeparator != u'/')
        bytes.replace(char(kSeparator), '/');
    return bytes;
}

#ifdef _WIN32
// The path as the system takes it, exactly, in the program's own long form:
// names with a trailing dot or blank, device names and long paths included.
std::wstring systemPath(const QByteArray& path) { return widePath(decodeName(path)); }

// The names in a folder, "." and ".." left out.
std::vector<QByteArray> namesIn(const QByteArray& folder) {
    std::vector<QByteArray> out;
    WIN32_FIND_DATAW found{};
    const HANDLE find = FindFirstFileExW(systemPath(folder + "/*").c_str(), FindExInfoBasic, &found,
                                         FindExSearchNameMatch, nullptr, 0);
    if (find == INVALID_HANDLE_VALUE)
        return out;
    do {
        const QString name = fromWide(found.cFileName, qsizetype(wcslen(found.cFileName)));
        if (name != u"." && name != u"..")
            out.push_back(encodeName(name));
    } while (FindNextFileW(find, &found));
    FindClose(find);
    std::sort(out.begin(), out.end());
    return out;
}

// Removes a folder and everything in it, read-only entries too.
void removeTree(const QByteArray& path) {
    const std::wstring wide = systemPath(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return;
    SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        DeleteFileW(wide.c_str());
        return;
    }
    if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        for (const QByteArray& name : namesIn(path))
            removeTree(path + "/" + name);
    }
    RemoveDirectoryW(wide.c_str());
}
#else
std::vector<QByteArray> namesIn(const QByteArray& folder) { return test::entriesOf(folder); }

// Removes a folder and everything in it by its bytes: Qt's own removal skips
// names that are not UTF-8 and folders closed to it.
void removeTree(const QByteArray& path) {
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0)
        return;
    if (!S_ISDIR(st.st_mode)) {
        ::unlink(path.constData());
        return;
    }
    ::chmod(path.constData(), 0700);
    for (const QByteArray& name : namesIn(path))
        removeTree(path + "/" + name);
    ::rmdir(path.constData());
}
#endif

// What a test leaves on the machine while it runs: its folder and its mounts.
// A hang ends the process without destructors, so the watchdog removes them.
class Leftovers {
public:
    static Leftovers& get() {
        static Leftovers l;
        return l;
    }
    void addFolder(const QByteArray& path) {
        std::lock_guard lock(mutex_);
        folders_.insert(path);
    }
    void removeFolder(const QByteArray& path) {
        std::lock_guard lock(mutex_);
        folders_.erase(path);
    }
    void addMount(const QByteArray& path) {
        std::lock_guard lock(mutex_);
        mounts_.insert(path);
    }
    void removeMount(const QByteArray& path) {
        std::lock_guard lock(mutex_);
        mounts_.erase(path);
    }
    void clear() {
        std::lock_guard lock(mutex_);
#ifndef _WIN32
        for (const QByteArray& m : mounts_)
            ::umount2(m.constData(), MNT_DETACH);
#endif
        for (const QByteArray& f : folders_)
            removeTree(f);
    }

private:
    std::mutex mutex_;
    std::set<QByteArray> folders_, mounts_;
};

// ---------------------------------------------------------------------------
// The watchdog: every action runs under a bound. A hang ends the process with
// the action's name instead of holding the suite until ctest's own timeout.

constexpr int kActionBound = 30;    // seconds; an action on a small folder
constexpr int kBigFolderBound = 90; // opening or re-reading 30,000 entries

class Watchdog {
public:
    static Watchdog& get() {
        static Watchdog dog;
        return dog;
    }
    void arm(const std::string& what, int seconds) {
        std::lock_guard lock(mutex_);
        what_ = what;
        seconds_ = seconds;
        deadline_ = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        armed_ = true;
        ++generation_;
        wake_.notify_all();
    }
    void disarm() {
        std::lock_guard lock(mutex_);
        armed_ = false;
        ++generation_;
        wake_.notify_all();
    }
    ~Watchdog() {
        {
            std::lock_guard lock(mutex_);
            quit_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

private:
    Watchdog() : thread_([this] { watch(); }) {}
    void watch() {
        std::unique_lock lock(mutex_);
        while (!quit_) {
            if (!armed_) {
                wake_.wait(lock);
                continue;
            }
            const unsigned long generation = generation_;
            if (wake_.wait_until(lock, deadline_,
                                 [&] { return quit_ || generation_ != generation; }))
                continue;
            std::fprintf(stderr, "\nHANG: the action \"%s\" did not return within %d s.\n",
                         what_.c_str(), seconds_);
            std::fflush(stderr);
            Leftovers::get().clear();
            std::abort();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::string what_;
    int seconds_ = 0;
    std::chrono::steady_clock::time_point deadline_;
    bool armed_ = false;
    bool quit_ = false;
    unsigned long generation_ = 0;
    std::thread thread_;
};

template <class Action>
void within(const std::string& what, Action&& action, int seconds = kActionBound) {
    Watchdog::get().arm(what, seconds);
    action();
    Watchdog::get().disarm();
}

// ---------------------------------------------------------------------------
// The manifest: every entry below a root, links not followed.

struct Node {
    char type = '?'; // f regular, d folder, l link, p FIFO, s socket, c/b device
    // The mode's permission bits; on Windows the read-only, hidden and
    // system attributes.
    unsigned perm = 0;
    qint64 size = 0;
    qint64 links = 0;
    quint64 dev = 0; // with ino the entry's identity (the volume and file index on Windows)
    quint64 ino = 0;
    qint64 mtimeNs = 0;
    QByteArray target; // of a link
    QByteArray digest; // of a regular file's contents; "unreadable" when closed to us
};

using Manifest = std::map<QByteArray, Node>; // paths relative to the root

#ifdef _WIN32
struct DigestKey {
    quint64 dev, ino;
    qint64 size, mtime;
    auto operator<=>(const DigestKey&) const = default;
};

// Digests of files whose identity, size and time are unchanged are kept:
// the manifest is taken after every step.
std::map<DigestKey, QByteArray>& digestCache() {
    static std::map<DigestKey, QByteArray> cache;
    return cache;
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

QByteArray digestOf(const QByteArray& path, qint64 size) {
    const Handle file(CreateFileW(systemPath(path).c_str(), GENERIC_READ, kShareAll, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file.valid())
        return "unreadable";
    QCryptographicHash hash(QCryptographicHash::Sha256);
    std::vector<char> buffer(64 * 1024);
    DWORD got = 0;
    while (ReadFile(file.get(), buffer.data(), DWORD(buffer.size()), &got, nullptr) && got > 0)
        hash.addData(QByteArrayView(buffer.data(), got));
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(&size), sizeof size));
    return hash.result().toHex().left(16);
}

// The entry at a path; `follow` reads what a link points to.
std::optional<Node> nodeOf(const QByteArray& path, bool follow) {
    const Handle entry(CreateFileW(
        systemPath(path).c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
        FILE_FLAG_BACKUP_SEMANTICS | (follow ? 0 : FILE_FLAG_OPEN_REPARSE_POINT), nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!entry.valid() || !GetFileInformationByHandle(entry.get(), &info))
        return std::nullopt;
    Node n;
    const DWORD a = info.dwFileAttributes;
    n.type = (a & FILE_ATTRIBUTE_REPARSE_POINT) && !follow ? 'l'
             : (a & FILE_ATTRIBUTE_DIRECTORY)              ? 'd'
                                                           : 'f';
    n.perm = a & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    n.size = qint64((quint64(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
    n.links = info.nNumberOfLinks;
    n.dev = info.dwVolumeSerialNumber;
    n.ino = (quint64(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    // 100 ns steps since 1601, as nanoseconds since 1970.
    constexpr qint64 k1970 = 116444736000000000;
    n.mtimeNs = (qint64((quint64(info.ftLastWriteTime.dwHighDateTime) << 32) |
                        info.ftLastWriteTime.dwLowDateTime) -
                 k1970) *
                100;
    if (n.type == 'f') {
        const DigestKey key{n.dev, n.ino, n.size, n.mtimeNs};
        auto cached = digestCache().find(key);
        if (cached != digestCache().end()) {
            n.digest = cached->second;
        } else {
            n.digest = digestOf(path, n.size);
            digestCache()[key] = n.digest;
        }
    }
    return n;
}

void walk(const QByteArray& root, const QByteArray& rel, const std::set<QByteArray>& skip,
          Manifest& out) {
    const QByteArray dirPath = rel.isEmpty() ? root : root + "/" + rel;
    const QByteArray prefix = rel.isEmpty() ? QByteArray() : rel + "/";
    std::vector<QByteArray> folders;
    for (const QByteArray& name : namesIn(dirPath)) {
        QByteArray childRel = prefix + name;
        if (skip.count(childRel))
            continue;
        std::optional<Node> node = nodeOf(root + "/" + childRel, false);
        if (!node)
            continue; // gone while we looked
        if (node->type == 'd')
            folders.push_back(childRel);
        out.emplace(std::move(childRel), std::move(*node));
    }
    for (const QByteArray& folder : folders)
        walk(root, folder, skip, out);
}
#else

char typeOf(mode_t mode) {
    static constexpr std::pair<mode_t, char> kTypes[] = {
        {S_IFREG, 'f'},  {S_IFDIR, 'd'}, {S_IFLNK, 'l'}, {S_IFIFO, 'p'},
        {S_IFSOCK, 's'}, {S_IFCHR, 'c'}, {S_IFBLK, 'b'},
    };
    for (const auto& [type, letter] : kTypes) {
        if ((mode & S_IFMT) == type)
            return letter;
    }
    return '?';
}

// Contents as a digest that holes and written zeros share, so a copy that
// keeps a sparse file sparse and one that writes its zeros look alike; only
// the data regions are read, so a 3 GiB sparse file costs nothing.
QByteArray digestOf(int fd, qint64 size) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    std::vector<char> buffer(64 * 1024);
    const std::vector<char> zeros(buffer.size(), 0);
    off_t offset = 0;
    while (offset < size) {
        off_t data = ::lseek(fd, offset, SEEK_DATA);
        if (data < 0)
            break; // only a hole is left
        const off_t hole = std::min<off_t>(::lseek(fd, data, SEEK_HOLE), size);
        // Whole chunks from a chunk boundary, so the same bytes hash alike
        // wherever the file system puts the boundaries of its regions.
        off_t at = data - data % off_t(buffer.size());
        while (at < hole) {
            const ssize_t n = ::pread(fd, buffer.data(), buffer.size(), at);
            if (n <= 0)
                break;
            if (std::memcmp(buffer.data(), zeros.data(), size_t(n)) != 0) {
                hash.addData(QByteArrayView(reinterpret_cast<const char*>(&at), sizeof at));
                hash.addData(QByteArrayView(buffer.data(), n));
            }
            at += n;
        }
        offset = std::max(hole, at);
    }
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(&size), sizeof size));
    return hash.result().toHex().left(16);
}

struct DigestKey {
    dev_t dev;
    ino_t ino;
    qint64 size, mtime, ctime;
    auto operator<=>(const DigestKey&) const = default;
};

// Digests of files whose identity, size and times are unchanged are kept:
// the manifest is taken after every step.
std::map<DigestKey, QByteArray>& digestCache() {
    static std::map<DigestKey, QByteArray> cache;
    return cache;
}

qint64 nanoseconds(const struct timespec& t) { return qint64(t.tv_sec) * 1000000000 + t.tv_nsec; }

// The node of an entry of a folder; `follow` reads what a link points to.
Node nodeFrom(int dirFd, const char* name, const struct stat& st, bool follow) {
    Node n;
    n.type = typeOf(st.st_mode);
    n.perm = st.st_mode & 07777;
    n.size = st.st_size;
    n.links = st.st_nlink;
    n.dev = st.st_dev;
    n.ino = st.st_ino;
    n.mtimeNs = nanoseconds(st.st_mtim);
    if (n.type == 'l') {
        char buf[4096];
        const ssize_t len = ::readlinkat(dirFd, name, buf, sizeof buf);
        if (len >= 0)
            n.target = QByteArray(buf, len);
    }
    if (n.type == 'f') {
        static const QByteArray empty = digestOf(-1, 0);
        if (st.st_size == 0) {
            n.digest = empty;
            return n;
        }
        const DigestKey key{st.st_dev, st.st_ino, st.st_size, n.mtimeNs, nanoseconds(st.st_ctim)};
        auto cached = digestCache().find(key);
        if (cached != digestCache().end()) {
            n.digest = cached->second;
        } else {
            const int fd = ::openat(dirFd, name,
                                    O_RDONLY | O_NONBLOCK | (follow ? 0 : O_NOFOLLOW) | O_CLOEXEC);
            n.digest = fd < 0 ? QByteArray("unreadable") : digestOf(fd, st.st_size);
            if (fd >= 0)
                ::close(fd);
            digestCache()[key] = n.digest;
        }
    }
    return n;
}

// dirFd AT_FDCWD takes name as a path.
std::optional<Node> nodeAt(int dirFd, const char* name, bool follow) {
    struct stat st {};
    if (::fstatat(dirFd, name, &st, follow ? 0 : AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    return nodeFrom(dirFd, name, st, follow);
}

std::optional<Node> nodeOf(const QByteArray& path, bool follow) {
    return nodeAt(AT_FDCWD, path.constData(), follow);
}

void walk(const QByteArray& root, const QByteArray& rel, const std::set<QByteArray>& skip,
          Manifest& out) {
    const QByteArray dirPath = rel.isEmpty() ? root : root + "/" + rel;
    DIR* dir = ::opendir(dirPath.constData());
    if (!dir) {
        if (!rel.isEmpty())
            out[rel].digest = "folder unreadable";
        return;
    }
    std::vector<QByteArray> names;
    while (const dirent* e = ::readdir(dir)) {
        const char* name = e->d_name;
        if (!(name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))))
            names.emplace_back(name);
    }
    // The kernel answers stat calls on many threads at once; the manifest of
    // the 30,000-file folder is taken after every step.
    std::vector<struct stat> stats(names.size());
    std::vector<char> found(names.size(), 0);
    const auto statFrom = [&](std::size_t first, std::size_t step) {
        for (std::size_t i = first; i < names.size(); i += step)
            found[i] =
                ::fstatat(::dirfd(dir), names[i].constData(), &stats[i], AT_SYMLINK_NOFOLLOW) == 0;
    };
    if (names.size() < 1000) {
        statFrom(0, 1);
    } else {
        std::vector<std::thread> threads;
        for (std::size_t t = 0; t < 8; ++t)
            threads.emplace_back(statFrom, t, 8);
        for (std::thread& t : threads)
            t.join();
    }
    std::vector<QByteArray> folders;
    const QByteArray prefix = rel.isEmpty() ? QByteArray() : rel + "/";
    for (std::size_t i = 0; i < names.size(); ++i) {
        QByteArray childRel = prefix + names[i];
        if (!found[i] || skip.count(childRel))
            continue; // gone while we looked, or not ours to watch
        Node node = nodeFrom(::dirfd(dir), names[i].constData(), stats[i], false);
        if (node.type == 'd')
            folders.push_back(childRel);
        out.emplace(std::move(childRel), std::move(node));
    }
    ::closedir(dir);
    for (const QByteArray& folder : folders)
        walk(root, folder, skip, out);
}
#endif

std::string describe(const Node& n) {
    char perm[8];
    std::snprintf(perm, sizeof perm, "%04o", unsigned(n.perm));
    std::string s = std::string(1, n.type) + " " + perm;
    if (n.type != 'd')
        s += " size " + std::to_string(n.size) + " links " + std::to_string(n.links) + " mtime " +
             std::to_string(n.mtimeNs);
    s += " inode " + std::to_string(n.ino);
    if (!n.target.isEmpty())
        s += " -> " + shown(n.target);
    if (!n.digest.isEmpty())
        s += " data " + n.digest.toStdString();
    return s;
}

// What a step may change of a node; a new node has no identity to keep, and a
// folder's size, times and link count follow its entries.
bool same(const Node& want, const Node& got, bool keepIdentity) {
    if (want.type != got.type || want.perm != got.perm || want.digest != got.digest)
        return false;
    if (keepIdentity && (want.dev != got.dev || want.ino != got.ino))
        return false;
    if (want.type == 'd')
        return true;
    return want.size == got.size && want.links == got.links && want.mtimeNs == got.mtimeNs &&
           want.target == got.target;
}

// The disk as the test expects it. Each step states its change; check()
// compares a fresh manifest with the expectation and adopts what it found.
class Disk {
public:
    Disk(const QByteArray& root, std::set<QByteArray> skip) : root_(root), skip_(std::move(skip)) {
        expected_ = take();
    }
    Manifest take() const {
        Manifest m;
        walk(root_, {}, skip_, m);
        return m;
    }
    void check(const std::string& step) {
        Manifest now = take();
        std::string differences;
        for (const auto& [path, want] : expected_) {
            auto got = now.find(path);
            if (got == now.end())
                differences += "\n  gone:      " + shown(path) + " (" + describe(want) + ")";
            else if (!same(want, got->second, !fresh_.count(path)))
                differences += "\n  changed:   " + shown(path) + "\n    expected " +
                               describe(want) + "\n    found    " + describe(got->second);
        }
        for (const auto& [path, node] : now) {
            if (!expected_.count(path))
                differences += "\n  appeared:  " + shown(path) + " (" + describe(node) + ")";
        }
        EXPECT_TRUE(differences.empty())
            << "after " << step << ", the disk differs:" << differences;
        expected_ = std::move(now);
        fresh_.clear();
    }
    // The entry goes; a regular file's other names lose one link.
    void removed(const QByteArray& rel, bool toTrash = false) {
        auto it = expected_.find(rel);
        if (it == expected_.end())
            return;
        const Node gone = it->second;
        expected_.erase(it);
        if (gone.type != 'd' && !toTrash) {
            for (auto& [path, node] : expected_) {
                if (node.dev == gone.dev && node.ino == gone.ino && node.links > 0)
                    --node.links;
            }
        }
        const QByteArray below = rel + "/";
        for (auto i = expected_.begin(); i != expected_.end();)
            i = i->first.startsWith(below) ? expected_.erase(i) : std::next(i);
    }
    // Deleted by the program: the entry went to the trash, where the file
    // keeps its name, so its other names keep their link count.
    void trashed(const QByteArray& rel) { removed(rel, true); }
    void added(const QByteArray& rel, Node node) {
        expected_[rel] = std::move(node);
        fresh_.insert(rel);
    }
    // A folder and everything in it moved (a medium taken out and put back).
    void moved(const QByteArray& from, const QByteArray& to) {
        Manifest next;
        for (auto& [path, node] : expected_) {
            if (path == from)
                next[to] = node;
            else if (path.startsWith(from + "/"))
                next[to + path.mid(from.size())] = node;
            else
                next[path] = node;
        }
        expected_ = std::move(next);
    }
    const QByteArray& root() const { return root_; }
    QByteArray rel(const QByteArray& absolute) const {
        return absolute.startsWith(root_ + "/") ? absolute.mid(root_.size() + 1) : absolute;
    }

private:
    QByteArray root_;
    std::set<QByteArray> skip_;
    Manifest expected_;
    std::set<QByteArray> fresh_;
};

// ---------------------------------------------------------------------------
// The three kinds of game file and their controls.

struct Kind {
    const char* name;
    FileListBox Form1::*list;
    Label Form1::*count;
    TextBox Form1::*nameBox;
    Label Form1::*size;
    std::vector<QByteArray> extensions;
    Label Form1::*deleteLabel;
    const char* deleteUnselected;
    Label Form1::*copyLabel;
    const char* copyUnselected;
};

const Kind kKinds[] = {
    {"level",
     &Form1::Level,
     &Form1::LevelCount,
     &Form1::LevelName,
     &Form1::Label15,
     {".j2l"},
     &Form1::Label8,
     "Select A Level File First Please",
     &Form1::Label20,
     "Please Select A Level File First"},
    {"music",
     &Form1::Music,
     &Form1::MusicCount,
     &Form1::MusicName,
     &Form1::Label14,
     {".mod", ".s3m", ".xm", ".it", ".j2b"},
     &Form1::Label9,
     "Select A Music File First Please",
     &Form1::Label18,
     "Please Select A Music File First"},
    {"tileset",
     &Form1::Tileset,
     &Form1::TileCount,
     &Form1::TileName,
     &Form1::Label13,
     {".j2t"},
     &Form1::Label10,
     "Select A Tileset File First Please",
     &Form1::Label19,
     "Please Select A Tileset File First"},
};

const Kind& kLevel = kKinds[0];
const Kind& kMusic = kKinds[1];

bool endsWithFolded(const QByteArray& name, const QByteArray& suffix) {
    if (name.size() < suffix.size())
        return false;
    for (qsizetype i = 0; i < suffix.size(); ++i) {
        char c = name[name.size() - suffix.size() + i];
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        if (c != suffix[i])
            return false;
    }
    return true;
}

#ifdef _WIN32
bool isFolder(const QByteArray& path) {
    const DWORD attributes = GetFileAttributesW(systemPath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::optional<qint64> lengthOf(const QByteArray& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(systemPath(path).c_str(), GetFileExInfoStandard, &data))
        return std::nullopt;
    return qint64((quint64(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
}
#else
// Links followed.
bool isFolder(const QByteArray& path) {
    struct stat st {};
    return ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::optional<qint64> lengthOf(const QByteArray& path) {
    struct stat st {};
    if (::stat(path.constData(), &st) != 0)
        return std::nullopt;
    return qint64(st.st_size);
}
#endif

// The game files of a kind in a folder, read here without the program's
// reader: visible names with the kind's extension in any case that are not
// folders (a link counts by what it points to; a dangling one is a file).
std::vector<QByteArray> gameFilesOnDisk(const QByteArray& folder, const Kind& kind) {
    std::vector<QByteArray> out; // sorted, as the names come
    for (const QByteArray& name : namesIn(folder)) {
        if (name.startsWith('.'))
            continue;
        if (std::none_of(kind.extensions.begin(), kind.extensions.end(),
                         [&](const QByteArray& ext) { return endsWithFolded(name, ext); }))
            continue;
        if (isFolder(folder + "/" + name))
            continue;
        out.push_back(name);
    }
    return out;
}

std::vector<QByteArray> listedBytes(const FileListBox& list) {
    std::vector<QByteArray> out;
    for (int i = 0; i < list.listCount(); ++i)
        out.push_back(encodeName(list.list(i)));
    std::sort(out.begin(), out.end());
    return out;
}

std::string joined(const std::vector<QByteArray>& names) {
    std::string s;
    for (const QByteArray& n : names)
        s += "\n    '" + shown(n) + "'";
    return s;
}

// The size text of a length: decimal kilobytes, trailing zeros of the
// fraction dropped.
QString sizeTextOf(qint64 length) {
    QString text = QString::number(length / 1000);
    if (const qint64 rest = length % 1000) {
        QString fraction = QString::number(rest).rightJustified(3, u'0');
        while (fraction.endsWith(u'0'))
            fraction.chop(1);
        text += QLocale().decimalPoint() + fraction;
    }
    return text + " KB";
}

// What the size label shows for a file: its length, or nothing when its
// length cannot be read (gone, a dangling link, a loop of links).
QString expectedSize(const QByteArray& path) {
    const std::optional<qint64> length = lengthOf(path);
    return length ? sizeTextOf(*length) : QString();
}

QByteArray folderOf(Form1& form) { return testForm(form.Dir1.path()); }

// The window shows the folder on disk: the source directory text, each
// list's folder, entries and count.
void expectListsMatchDisk(Form1& form, const std::string& step) {
    SCOPED_TRACE(step);
    const QByteArray folder = folderOf(form);
    EXPECT_EQ(form.Text4.text(), form.Dir1.path() + kSeparator);
    for (const Kind& kind : kKinds) {
        const FileListBox& list = form.*kind.list;
        EXPECT_EQ(list.path(), form.Dir1.path()) << kind.name;
        const std::vector<QByteArray> listed = listedBytes(list);
        const std::vector<QByteArray> onDisk = gameFilesOnDisk(folder, kind);
        EXPECT_TRUE(listed == onDisk)
            << kind.name << " list of '" << shown(folder) << "'\n  listed:" << joined(listed)
            << "\n  on disk:" << joined(onDisk);
        EXPECT_EQ((form.*kind.count).caption(), QString::number(list.listCount())) << kind.name;
    }
}

// Each count label still tells its own list's count (lists that were read
// before the disk changed behind the program's back).
void expectCountsMatchLists(Form1& form, const std::string& step) {
    SCOPED_TRACE(step);
    for (const Kind& kind : kKinds)
        EXPECT_EQ((form.*kind.count).caption(), QString::number((form.*kind.list).listCount()))
            << kind.name;
}

// The lists agree with the disk; where the folder shown is gone since they
// were read (removed, its medium taken out), they keep what they read and
// each count still tells its list's length.
void expectWindowTruthful(Form1& form, const std::string& step) {
    if (nodeOf(folderOf(form), true))
        expectListsMatchDisk(form, step);
    else
        expectCountsMatchLists(form, step);
}

struct KindState {
    QStringList entries;
    QString selected, count, name, size;
    bool operator==(const KindState&) const = default;
};

KindState stateOf(Form1& form, const Kind& kind) {
    KindState s;
    const FileListBox& list = form.*kind.list;
    for (int i = 0; i < list.listCount(); ++i)
        s.entries << list.list(i);
    s.selected = list.fileName();
    s.count = (form.*kind.count).caption();
    s.name = (form.*kind.nameBox).text();
    s.size = (form.*kind.size).caption();
    return s;
}

std::map<const Kind*, KindState> othersOf(Form1& form, const Kind& kind) {
    std::map<const Kind*, KindState> out;
    for (const Kind& k : kKinds) {
        if (&k != &kind)
            out[&k] = stateOf(form, k);
    }
    return out;
}

void expectOthersUnchanged(Form1& form, const std::map<const Kind*, KindState>& before) {
    for (const auto& [kind, state] : before)
        EXPECT_TRUE(stateOf(form, *kind) == state)
            << "the " << kind->name << " controls changed: count '"
            << stateOf(form, *kind).count.toStdString() << "' name '"
            << shown(stateOf(form, *kind).name) << "'";
}

QStringList takeMessages(test::RecordingServices& recorder) {
    QStringList out = recorder.messages;
    recorder.messages.clear();
    return out;
}

// ---------------------------------------------------------------------------
// Driving the real lists.

QListView* viewOf(const Control& control) { return static_cast<QListView*>(control.widget()); }

void clickRow(const Control& list, int row) {
    QListView* view = viewOf(list);
    const QModelIndex index = view->model()->index(row, 0);
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
}

void doubleClickRow(const Control& list, int row) {
    QListView* view = viewOf(list);
    const QModelIndex index = view->model()->index(row, 0);
    view->scrollTo(index);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
}

int rowOf(const FileListBox& list, const QByteArray& name) {
    for (int i = 0; i < list.listCount(); ++i) {
        if (encodeName(list.list(i)) == name)
            return i;
    }
    return -1;
}

const std::vector<ListRow>& dirRows(const DirListBox& dir) {
    return static_cast<const ListRowModel*>(viewOf(dir)->model())->rows();
}

// The row of a subfolder of the folder shown (closed-folder rows).
int subfolderRow(const DirListBox& dir, const QByteArray& name) {
    const std::vector<ListRow>& rows = dirRows(dir);
    for (int i = 0; i < int(rows.size()); ++i) {
        if (!rows[size_t(i)].open && encodeName(rows[size_t(i)].name) == name)
            return i;
    }
    return -1;
}

QList<QByteArray> partsOf(const QByteArray& path) {
    QList<QByteArray> parts = path.split('/');
    parts.removeAll(QByteArray());
    return parts;
}

enum class By { DoubleClick, Keys };

// Opens a row as the user does: a double-click, or arrow keys to it and Enter.
void openRow(DirListBox& dir, int row, By by) {
    if (by == By::DoubleClick) {
        doubleClickRow(dir, row);
        return;
    }
    QListView* view = viewOf(dir);
    test::focusOn(dir);
    int at = view->currentIndex().row();
    for (; at < row; ++at)
        QTest::keyClick(view, Qt::Key_Down);
    for (; at > row; --at)
        QTest::keyClick(view, Qt::Key_Up);
    QTest::keyClick(view, Qt::Key_Return);
}

// Walks a directory list to `target` through its rows: up the chain of open
// folders to the common ancestor, then down one subfolder at a time. The
// chain starts at the drive's root, so the walk stays on the drive.
void goTo(DirListBox& dir, const QByteArray& target, By by = By::DoubleClick) {
    const QList<QByteArray> want = partsOf(target);
    for (;;) {
        const QList<QByteArray> here = partsOf(testForm(dir.path()));
        qsizetype common = 0;
        while (common < here.size() && common < want.size() && here[common] == want[common])
            ++common;
        if (common == here.size() && common == want.size())
            return;
        if (common < here.size()) {
            // Row 0 is the drive's root, the last open row the folder shown.
            const std::vector<ListRow>& rows = dirRows(dir);
            qsizetype chain = 0;
            while (chain < qsizetype(rows.size()) && rows[size_t(chain)].open)
                ++chain;
            const qsizetype rootParts = here.size() - (chain - 1);
            if (common < rootParts) {
                ADD_FAILURE() << "'" << shown(target) << "' lies above the drive of '"
                              << shown(dir.path()) << "'";
                return;
            }
            openRow(dir, int(common - rootParts), by);
        } else {
            const int row = subfolderRow(dir, want[common]);
            if (row < 0) {
                ADD_FAILURE() << "no subfolder '" << shown(want[common]) << "' in '"
                              << shown(dir.path()) << "'";
                return;
            }
            openRow(dir, row, by);
        }
        if (partsOf(testForm(dir.path())) == here) {
            ADD_FAILURE() << "the directory list did not move from '" << shown(dir.path())
                          << "' towards '" << shown(target) << "'";
            return;
        }
    }
}

// The next or previous drive of a drive list, chosen with the keyboard.
void chooseDrive(DriveListBox& drive, Qt::Key key) {
    test::focusOn(drive);
    QTest::keyClick(drive.widget(), key);
}

// ---------------------------------------------------------------------------
// The hostile folder.

constexpr qint64 kHugeSize = qint64(3) << 30;

// The file primitives the tree is made and changed with, by the path's
// exact bytes (on Windows through the long form, which reaches every name
// Windows can hold). Empty when it worked, else why not.
#ifdef _WIN32
std::string lastError() { return reasonOf(GetLastError()); }

std::string writeNew(const QByteArray& path, const std::string& data) {
    const Handle file(CreateFileW(systemPath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid())
        return lastError();
    for (std::size_t at = 0; at < data.size();) {
        DWORD wrote = 0;
        const DWORD chunk = DWORD(std::min<std::size_t>(data.size() - at, 1 << 20));
        if (!WriteFile(file.get(), data.data() + at, chunk, &wrote, nullptr) || wrote == 0)
            return lastError();
        at += wrote;
    }
    return {};
}

std::string newFolder(const QByteArray& path) {
    return CreateDirectoryW(systemPath(path).c_str(), nullptr) ? std::string() : lastError();
}

std::string removeFile(const QByteArray& path) {
    return DeleteFileW(systemPath(path).c_str()) ? std::string() : lastError();
}

std::string removeFolder(const QByteArray& path) {
    return RemoveDirectoryW(systemPath(path).c_str()) ? std::string() : lastError();
}

std::string moveEntry(const QByteArray& from, const QByteArray& to) {
    return MoveFileExW(systemPath(from).c_str(), systemPath(to).c_str(), 0) ? std::string()
                                                                            : lastError();
}

std::string hardLink(const QByteArray& existing, const QByteArray& path) {
    return CreateHardLinkW(systemPath(path).c_str(), systemPath(existing).c_str(), nullptr)
               ? std::string()
               : lastError();
}
#else
std::string writeNew(const QByteArray& path, const std::string& data) {
    return test::writeFileBytes(path, data, 0644, true);
}

std::string reason(bool ok) { return ok ? std::string() : std::strerror(errno); }

std::string newFolder(const QByteArray& path) {
    return reason(::mkdir(path.constData(), 0755) == 0);
}
std::string removeFile(const QByteArray& path) { return reason(::unlink(path.constData()) == 0); }
std::string removeFolder(const QByteArray& path) { return reason(::rmdir(path.constData()) == 0); }
std::string moveEntry(const QByteArray& from, const QByteArray& to) {
    return reason(::rename(from.constData(), to.constData()) == 0);
}
std::string hardLink(const QByteArray& existing, const QByteArray& path) {
    return reason(::link(existing.constData(), path.constData()) == 0);
}

void makeLink(const QByteArray& target, const QByteArray& path) {
    EXPECT_EQ(::symlink(target.constData(), path.constData()), 0) << shown(path);
}
#endif

// Creates a file of patterned bytes (never zeros), returning its path.
QByteArray makeFile(const QByteArray& folder, const QByteArray& name, qint64 size) {
    const QByteArray path = folder + "/" + name;
    std::string data(std::size_t(size), '\0');
    for (qint64 i = 0; i < size; ++i)
        data[std::size_t(i)] = char('A' + (i * 7 + name.size() * 13 + uchar(name.at(0))) % 26);
    EXPECT_EQ(writeNew(path, data), "") << shown(path);
    return path;
}

void makeFolder(const QByteArray& path) { EXPECT_EQ(newFolder(path), "") << shown(path); }

// The characters no name can hold: the separator; on Windows also the ones
// Windows reserves.
bool reserved(char c) {
#ifdef _WIN32
    return std::strchr("\\/:*?\"<>|", c) != nullptr;
#else
    return c == '/';
#endif
}

QByteArray everyPrintableCharacter() {
    QByteArray all;
    for (char c = 0x20; c < 0x7F; ++c) {
        if (!reserved(c))
            all += c;
    }
    return all;
}

#ifdef _WIN32
// Whether names hold lone surrogates: Windows' do; Wine keeps its names in
// a Linux folder as UTF-8, which cannot say one.
bool surrogatesHeld() { return !test::underWine(); }
#endif

// The music file of the odd folder: its name holds what the platform's
// names can hold but UTF-8 cannot say (a byte that is not UTF-8; on Windows
// a lone surrogate, here in WTF-8), where it can.
QByteArray oddMusic() {
#ifdef _WIN32
    return surrogatesHeld() ? "inn\xed\xb3\xa9r.xm" : "inn\xc3\xa9r.xm";
#else
    return "inn\xe9r.xm";
#endif
}

#ifdef _WIN32
// Files named like devices, which are files only in the long form.
const QByteArray kDeviceNames[] = {"CON.j2l", "nul.xm", "COM1.j2t", "aux.J2L", "PRN"};
#endif

bool deviceName(const QByteArray& name) {
#ifdef _WIN32
    return std::find(std::begin(kDeviceNames), std::end(kDeviceNames), name) !=
           std::end(kDeviceNames);
#else
    (void)name;
    return false;
#endif
}

// Whether the shell's short form of a path cannot name the file: a device's
// name, or a path of MAX_PATH (260) or more.
bool shellCannotName(const QByteArray& path) {
    return kPathCase == Qt::CaseInsensitive &&
           (deviceName(path.mid(path.lastIndexOf('/') + 1)) || programForm(path).size() >= 260);
}

class HostileTree {
public:
    HostileTree() {
        EXPECT_TRUE(tmp_.isValid());
        tmp_.setAutoRemove(false);
        root = testForm(normalizeDirectory(QDir::toNativeSeparators(tmp_.path())));
        Leftovers::get().addFolder(root);
        game = root + "/Jazz 2 game";
        drive2 = root + "/drive2";
        records = root + "/records";
        bin = root + "/bin";
        for (const QByteArray& f : {game, drive2, records, bin})
            makeFolder(f);

        // Every printable ASCII character a name can hold, one name each,
        // and all of them in one name per kind.
        for (char c = 0x20; c < 0x7F; ++c) {
            if (!reserved(c))
                regular(QByteArray("c") + c + ".j2l");
        }
        const QByteArray all = everyPrintableCharacter();
        regular(all + ".j2l");
        regular(all + ".xm");
        regular(all + ".j2t");
        // Blanks at both ends, names that begin like options.
        regular(" padded .j2l");
        regular("  two blanks  .s3m");
        regular(" tiles .j2t");
        regular("-rf.j2l");
        regular("--help.mod");
        // The longest names: 255 bytes, ASCII and two-byte UTF-8 (255 UTF-16
        // units on Windows; the two-byte one stays within what Wine's Linux
        // folder holds).
        regular(QByteArray(251, 'L') + ".j2l");
        QByteArray wide;
        for (int i = 0; i < 125; ++i)
            wide += "\xc3\xa9";
        regular(wide + "x.j2b");
        regular(QByteArray(251, 't') + ".j2t");
#ifdef _WIN32
        // What only UTF-16 names hold: unpaired surrogates, low and high, in
        // WTF-8. The true U+FFFD name is what a lossy decoding of the first
        // one names.
        regular("caf\xef\xbf\xbd.j2l");
        if (surrogatesHeld()) {
            regular("caf\xed\xb3\xa9.j2l");
            regular("\xed\xb3\xa9t\xed\xb3\xa9.s3m");
            regular("lone\xed\xa0\xbd.j2l");
            regular("\xed\xb2\x80.it");
        } else {
            note("no names with lone surrogates: Wine's folders cannot hold them");
        }
        // Device names, which are files only in the long form, and names with
        // a trailing dot or blank, which only the long form keeps.
        for (const QByteArray& n : kDeviceNames)
            regular(n);
        for (const char* n : {"dot.j2l.", "blank.j2l ", "trail.mod. . "})
            regular(n);
#else
        // A newline, a tab.
        regular("new\nline.j2l");
        regular("tab\tmusic.mod");
        regular("\nfirst.j2t");
        // Not UTF-8: Latin-1, a lone continuation byte, an overlong "/". The
        // true U+FFFD name is what a lossy decoding of the Latin-1 one names.
        regular("caf\xe9.j2l");
        regular("caf\xef\xbf\xbd.j2l");
        regular("\xe9t\xe9.s3m");
        regular("lone\x80.j2l");
        regular("\x80.it");
        regular("\xc0\xaf.j2t");
#endif
        // Extensions in upper and mixed case.
        for (const char* n : {"UPPER.J2L", "Mixed.J2l", "SONG.XM", "Tune.S3m", "beat.It",
                              "track.J2B", "BIG.MOD", "TILES.J2T", "Jungle.j2T"})
            regular(n);
        regular("castle.j2l");
        regular("song.xm");
        regular("empty.j2l", 0);
        regular("empty.mod", 0);
        // Not game files, and names close to them.
        for (const char* n : {"readme.txt", " trail.j2l ", ".hidden.j2l", "x.j2lx", "j2l", "xm"})
            regular(n);
        EXPECT_EQ(hardLink(game + "/song.xm", game + "/hard.xm"), "");

#ifndef _WIN32
        // Entries that are not plain files, named like game files. (Windows
        // has no FIFOs or sockets in folders, and makes links only with a
        // right a user lacks by default; a file closed to its owner is a
        // matter of modes, and a sparse 3 GiB file would be copied whole.)
        EXPECT_EQ(::mkfifo((game + "/fifo.j2l").constData(), 0644), 0);
        EXPECT_EQ(::mkfifo((game + "/pipe.xm").constData(), 0644), 0);
        makeSocket(game + "/socket.xm");
        makeLink("nowhere.j2t", game + "/dangling.j2t");
        makeLink("castle.j2l", game + "/link.j2l");
        makeLink("../drive2/disk.j2l", game + "/outside.j2l");
        makeLink("ring-b.j2l", game + "/ring-a.j2l");
        makeLink("ring-a.j2l", game + "/ring-b.j2l");
        makeFile(game, "locked.j2l", 321);
        ::chmod((game + "/locked.j2l").constData(), 0);
        {
            const int fd = ::open((game + "/huge.j2l").constData(), O_WRONLY | O_CREAT, 0644);
            EXPECT_GE(fd, 0);
            EXPECT_EQ(::ftruncate(fd, kHugeSize), 0);
            // One data block in the middle, between holes.
            EXPECT_EQ(::pwrite(fd, "JJ2", 3, qint64(1) << 30), 3);
            ::close(fd);
        }
#endif

        // The stand-in programs; their names are no game files.
        EXPECT_TRUE(test::writeStandIn(game + "/" + test::programFile("JCS"), "JCS", records));
        EXPECT_TRUE(test::writeStandIn(game + "/" + test::programFile("Jazz2"), "Jazz2", records));
#ifndef _WIN32
        EXPECT_TRUE(test::writeStandIn(bin + "/xdg-open", "xdg-open", records));
#else
        // The shell's player and opener of addresses while a case registers it.
        EXPECT_TRUE(test::writeStandIn(bin + "/" + test::programFile("opener"), "opener", records));
#endif
#ifndef _WIN32

        // Subfolders.
        makeFolder(game + "/locked-dir");
        makeFile(game + "/locked-dir", "secret.j2l", 10);
        ::chmod((game + "/locked-dir").constData(), 0);
        makeLink(".", game + "/self");
#endif
        makeFolder(game + "/folder.xm");
#ifndef _WIN32
        makeLink("folder.xm", game + "/folderlink.j2l");
#endif
        makeFolder(game + "/doomed");
        makeFolder(game + "/vanishing");
        for (const char* n : {"gone.j2l", "gone.xm", "gone.j2t"})
            makeFile(game + "/doomed", n, 1234);
#ifdef _WIN32
        // A lone surrogate (where names hold one), a name long enough that
        // the paths in it pass MAX_PATH, and a trailing dot and blank.
        const qsizetype filler = std::clamp<qsizetype>(300 - game.size(), 20, 230);
        oddFolder = game + (surrogatesHeld() ? "/odd \xed\xb3\xa9 " : "/odd \xc3\xa9 ") +
                    QByteArray(filler, 'd') + " dir. ";
#else
        oddFolder = game + "/odd \xe9\x80\tdir";
#endif
        makeFolder(oddFolder);
        for (const QByteArray& n : {QByteArray("inner.j2l"), oddMusic(), QByteArray("inner.j2t")})
            makeFile(oddFolder, n, 2001);
        // The second drive, with a JCS that is not a program.
        for (const char* n : {"disk.j2l", "disk.mod", "disk.j2t"})
            makeFile(drive2, n, 4321);
        makeFile(drive2, test::programFile("JCS"), 20);

#ifndef _WIN32
        if (runningAsRoot())
            note("running as root: 'locked.j2l' and 'locked-dir' (mode 000) are readable, so "
                 "they are selected, opened and copied like any other entry");
#endif
    }

    ~HostileTree() {
        removeTree(root);
        Leftovers::get().removeFolder(root);
    }

    QByteArray root, game, drive2, records, bin, oddFolder;

    QString driveText(const QByteArray& path, const char* label = "") const {
        return Volume{programForm(path), QString::fromLatin1(label), true}.text();
    }

private:
    void regular(const QByteArray& name, qint64 size = -1) {
        // Names that differ only in letter case are one name on Windows: the
        // first one made stands.
        if (kPathCase == Qt::CaseInsensitive && nodeOf(game + "/" + name, false))
            return;
        makeFile(game, name, size >= 0 ? size : 1 + (name.size() * 37 + uchar(name.at(0))) % 4999);
    }
#ifndef _WIN32
    void makeSocket(const QByteArray& path) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // Bind by a short relative name: the full path may be longer than a
        // socket address holds.
        const QByteArray folder = path.left(path.lastIndexOf('/'));
        const QByteArray name = path.mid(path.lastIndexOf('/') + 1);
        char cwd[4096];
        EXPECT_NE(::getcwd(cwd, sizeof cwd), nullptr);
        EXPECT_EQ(::chdir(folder.constData()), 0);
        std::strncpy(address.sun_path, name.constData(), sizeof address.sun_path - 1);
        EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0)
            << std::strerror(errno);
        EXPECT_EQ(::chdir(cwd), 0);
        ::close(fd);
    }
#endif

    QTemporaryDir tmp_{test::tempTemplate(test::Medium::Memory)};
};

// 30,000 empty files, a third of each kind (3,000 under Wine, which is slow
// to make thousands of files). Building them costs more than most cases, so
// the folder is built once per process and lent to the cases that use it.
class ManyFiles {
public:
    static int count() { return test::underWine() ? 3000 : 30000; }
    ManyFiles() {
        EXPECT_TRUE(tmp_.isValid());
        tmp_.setAutoRemove(false);
        root_ = testForm(normalizeDirectory(QDir::toNativeSeparators(tmp_.path())));
        Leftovers::get().addFolder(root_);
        path = root_ + "/many";
        makeFolder(path);
        for (int i = 0; i < count(); ++i)
            add(nameOf(i));
    }
    ~ManyFiles() {
        removeTree(root_);
        Leftovers::get().removeFolder(root_);
    }
    static QByteArray nameOf(int i) {
        static const char* const kExtensions[] = {".j2l", ".XM", ".j2t"};
        char name[32];
        std::snprintf(name, sizeof name, "m%05d%s", i, kExtensions[i % 3]);
        return name;
    }
    // Puts back a file a case deleted, so that the next case finds them all.
    void add(const QByteArray& name) const { EXPECT_EQ(writeNew(path + "/" + name, {}), ""); }
    // Where the folder is while no case holds it.
    QByteArray path;

private:
    QTemporaryDir tmp_{test::tempTemplate(test::Medium::Memory)};
    QByteArray root_;
};

#ifndef _WIN32
// A small tmpfs on an empty folder for the length of a test (root only),
// taken down by the watchdog too when a hang ends the process.
class Tmpfs : public test::TmpfsMount {
public:
    Tmpfs(const QByteArray& where, const char* options) : TmpfsMount(where, options) {
        if (ok())
            Leftovers::get().addMount(where);
    }
    ~Tmpfs() {
        if (ok())
            Leftovers::get().removeMount(where());
    }
};
#endif

// Everything a test needs around the window: the folder, recorded message
// boxes, a volume table with a second drive, the manifest.
class HostileFolder : public ::testing::Test {
protected:
    void SetUp() override {
        table.entries = {Volume{programForm(tree.root), {}, true},
                         Volume{programForm(tree.drive2), "JJ2DISK", true}};
#ifndef _WIN32
        // The desktop's opener the music and the addresses go to.
        qputenv("PATH", tree.bin + ":" + qgetenv("PATH"));
#endif
        test::enterFolder(tree.game);
    }

    // No step started a program it did not name: the stand-ins left no
    // record that a step did not take.
    void TearDown() override {
        std::string left;
        for (const test::ProgramRun& run : test::takeRuns(tree.records))
            left += "\n  " + test::describe(run);
        EXPECT_TRUE(left.empty()) << "programs were started that no step named:" << left;
    }

    Form1& show() {
        Form1* form = nullptr;
        within("showing the window", [&] { form = &test::showForm1(); });
        disk.check("showing the window");
        expectListsMatchDisk(*form, "showing the window");
        EXPECT_TRUE(takeMessages(recorder).isEmpty());
        return *form;
    }

    QByteArray rel(const QByteArray& absolute) const { return disk.rel(absolute); }

    // Opens a folder in the source directory list through its rows; the
    // window then shows it and nothing on disk changed.
    void openSource(Form1& form, const QByteArray& folder, By by = By::DoubleClick,
                    int bound = kActionBound) {
        const std::string what = "opening '" + shown(folder) + "' in the source list";
        const bool moves = folderOf(form) != folder;
        within(
            what, [&] { goTo(form.Dir1, folder, by); }, bound);
        EXPECT_EQ(folderOf(form), folder);
        disk.check(what);
        expectListsMatchDisk(form, what);
        EXPECT_TRUE(takeMessages(recorder).isEmpty()) << what;
        // A new folder shows no selection.
        for (const Kind& kind : kKinds) {
            if (!moves)
                break;
            EXPECT_EQ((form.*kind.nameBox).text(), "") << what;
            EXPECT_EQ((form.*kind.size).caption(), "") << what;
        }
    }

    // Opens a folder holding one file of each kind ("gone.*"), then removes
    // it and them while the window shows it.
    void showAndRemove(Form1& form, const QByteArray& doomed) {
        openSource(form, doomed);
        for (const char* n : {"gone.j2l", "gone.xm", "gone.j2t"}) {
            ASSERT_EQ(removeFile(doomed + "/" + n), "");
            disk.removed(rel(doomed + "/" + n));
        }
        ASSERT_EQ(removeFolder(doomed), "");
        disk.removed(rel(doomed));
    }

    // Selects a row of a kind's list with a real click and checks what the
    // selection shows against the disk.
    void clickAndCheck(Form1& form, const Kind& kind, int row, bool checkDisk = true) {
        FileListBox& list = form.*kind.list;
        const QString name = list.list(row);
        const std::string what =
            std::string("clicking the ") + kind.name + " '" + shown(name) + "'";
        SCOPED_TRACE(what);
        const auto others = othersOf(form, kind);
        within(what, [&] { clickRow(list, row); });
        expectSelected(form, kind, name);
        expectOthersUnchanged(form, others);
        const QStringList messages = takeMessages(recorder);
        EXPECT_TRUE(messages.isEmpty()) << shown(messages.join(u'|'));
        if (checkDisk)
            disk.check(what);
        expectWindowTruthful(form, what);
    }

    void expectSelected(Form1& form, const Kind& kind, const QString& name) {
        EXPECT_EQ((form.*kind.list).fileName(), name);
        EXPECT_EQ((form.*kind.nameBox).text(), name);
        EXPECT_EQ((form.*kind.size).caption(),
                  expectedSize(folderOf(form) + "/" + encodeName(name)));
    }

    // Selects every file of every list: each by a click, then each again with
    // the arrow keys from the top. The disk is checked after every click, or
    // (for the same files seen again through a link loop) after every list.
    enum Depth { ClicksOnly, ClicksAndKeys };
    void selectEveryFile(Form1& form, Depth depth = ClicksAndKeys, bool diskAfterEachClick = true) {
        for (const Kind& kind : kKinds) {
            FileListBox& list = form.*kind.list;
            for (int row = 0; row < list.listCount(); ++row)
                clickAndCheck(form, kind, row, diskAfterEachClick);
            if (!diskAfterEachClick)
                disk.check(std::string("clicking through the ") + kind.name + " list");
            if (depth == ClicksOnly || list.listCount() == 0)
                continue;
            test::focusOn(list);
            const auto others = othersOf(form, kind);
            for (int row = 0; row < list.listCount(); ++row) {
                const std::string what = std::string("arrow key to the ") + kind.name + " '" +
                                         shown(list.list(row)) + "'";
                SCOPED_TRACE(what);
                within(what, [&] {
                    QTest::keyClick(list.widget(), row == 0 ? Qt::Key_Home : Qt::Key_Down);
                });
                EXPECT_EQ(list.listIndex(), row);
                expectSelected(form, kind, list.list(row));
                EXPECT_TRUE(takeMessages(recorder).isEmpty());
            }
            expectOthersUnchanged(form, others);
            disk.check(std::string("arrowing through the ") + kind.name + " list");
            expectWindowTruthful(form, std::string("arrowing through the ") + kind.name + " list");
        }
    }

    HostileTree tree;
    test::RecordingServices recorder;
    test::TestVolumeTable table;
    // The large folder, while a case holds it there, is checked on its own
    // (LargeFolder): walking its 30,000 entries after every step would cost
    // more than all the steps.
    Disk disk{tree.root, {"records", "Jazz 2 game/many"}};
};

// ---------------------------------------------------------------------------
// Browsing and selecting.

TEST_F(HostileFolder, OpensEveryFolderAndSelectsEveryFile) {
    Form1& form = show();
    selectEveryFile(form);

    // The subfolders, opened with the keyboard (arrows and Enter).
#ifndef _WIN32
    // A folder closed by its mode, and folders reached through links.
    const QByteArray locked = tree.game + "/locked-dir";
    if (runningAsRoot()) {
        openSource(form, locked, By::Keys);
        selectEveryFile(form, ClicksOnly);
    } else {
        within("opening the unreadable folder", [&] { goTo(form.Dir1, tree.game); });
        const int row = subfolderRow(form.Dir1, "locked-dir");
        ASSERT_GE(row, 0);
        within("opening the unreadable folder", [&] { openRow(form.Dir1, row, By::Keys); });
        const QStringList messages = takeMessages(recorder);
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].contains("locked-dir")) << shown(messages[0]);
        EXPECT_EQ(folderOf(form), tree.game);
        expectListsMatchDisk(form, "refusing the unreadable folder");
        disk.check("refusing the unreadable folder");
    }
    const QByteArray subfolders[] = {tree.game + "/self", tree.game + "/self/self", tree.oddFolder,
                                     tree.game + "/folder.xm", tree.game + "/folderlink.j2l"};
#else
    const QByteArray subfolders[] = {tree.oddFolder, tree.game + "/folder.xm"};
#endif
    for (const QByteArray& folder : subfolders) {
        openSource(form, tree.game, By::Keys);
        openSource(form, folder, By::Keys);
        selectEveryFile(form, ClicksOnly, !folder.contains("/self"));
    }
    openSource(form, tree.game);

    // A folder removed after its parent was read cannot be opened.
    ASSERT_EQ(removeFolder(tree.game + "/vanishing"), "");
    disk.removed(rel(tree.game + "/vanishing"));
    {
        const int row = subfolderRow(form.Dir1, "vanishing");
        ASSERT_GE(row, 0);
        within("opening a folder that was removed", [&] { doubleClickRow(form.Dir1, row); });
        const QStringList messages = takeMessages(recorder);
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].contains("vanishing")) << shown(messages[0]);
        EXPECT_EQ(folderOf(form), tree.game);
        expectListsMatchDisk(form, "refusing a removed folder");
        disk.check("refusing a removed folder");
    }

    // A folder removed while it is shown: its lists keep what they read, a
    // selection shows the name and no size, nothing is said.
    const QByteArray doomed = tree.game + "/doomed";
    ASSERT_NO_FATAL_FAILURE(showAndRemove(form, doomed));
    for (const Kind& kind : kKinds) {
        ASSERT_EQ((form.*kind.list).listCount(), 1);
        clickAndCheck(form, kind, 0);
        EXPECT_EQ((form.*kind.size).caption(), "");
    }
    expectCountsMatchLists(form, "selecting in a removed folder");
    EXPECT_EQ(form.Text4.text(), programForm(doomed) + kSeparator);
    openSource(form, tree.game);
    EXPECT_LT(subfolderRow(form.Dir1, "doomed"), 0);

    // The second drive: entered while ready, its medium taken out while
    // shown, entered again while not ready, and after the medium is back.
    const QString secondDrive = tree.driveText(tree.drive2, "JJ2DISK");
    const QString firstDrive = tree.driveText(tree.root);
    within("choosing the second drive", [&] { chooseDrive(form.Drive1, Qt::Key_Down); });
    EXPECT_EQ(form.Drive1.drive(), secondDrive);
    EXPECT_EQ(folderOf(form), tree.drive2);
    EXPECT_TRUE(takeMessages(recorder).isEmpty());
    expectListsMatchDisk(form, "choosing the second drive");
    selectEveryFile(form);

    const QByteArray ejected = tree.root + "/drive2-ejected";
    table.setReady(programForm(tree.drive2), false);
    ASSERT_EQ(moveEntry(tree.drive2, ejected), "");
    disk.moved(rel(tree.drive2), rel(ejected));
    disk.check("taking the medium out");
    for (const Kind& kind : kKinds) {
        clickAndCheck(form, kind, 0);
        EXPECT_EQ((form.*kind.size).caption(), "");
    }
    expectCountsMatchLists(form, "selecting on a drive whose medium is out");

    within("choosing the first drive", [&] { chooseDrive(form.Drive1, Qt::Key_Up); });
    EXPECT_EQ(form.Drive1.drive(), firstDrive);
    EXPECT_EQ(folderOf(form), tree.game);
    EXPECT_TRUE(takeMessages(recorder).isEmpty());
    expectListsMatchDisk(form, "choosing the first drive");

    // Not ready: the message, one more try, the message again, and the drive
    // list back on the drive of the folder still shown.
    within("choosing the drive that is not ready", [&] { chooseDrive(form.Drive1, Qt::Key_Down); });
    const QString driveMessage = "Make sure your '" + secondDrive + "' isn't empty, smart one.";
    EXPECT_EQ(takeMessages(recorder), QStringList({driveMessage, driveMessage}));
    EXPECT_EQ(form.Drive1.drive(), firstDrive);
    EXPECT_EQ(folderOf(form), tree.game);
    expectListsMatchDisk(form, "refusing the drive that is not ready");
    disk.check("refusing the drive that is not ready");

    ASSERT_EQ(moveEntry(ejected, tree.drive2), "");
    disk.moved(rel(ejected), rel(tree.drive2));
    table.setReady(programForm(tree.drive2), true);
    within("choosing the drive again", [&] { chooseDrive(form.Drive1, Qt::Key_Down); });
    EXPECT_TRUE(takeMessages(recorder).isEmpty());
    EXPECT_EQ(folderOf(form), tree.drive2);
    expectListsMatchDisk(form, "choosing the drive with its medium back");
    disk.check("choosing the drive with its medium back");
}

// The game folder with the large folder in it as "many", moved in for the
// case and out again after it.
class LargeFolder : public HostileFolder {
protected:
    static void SetUpTestSuite() { files = new ManyFiles; }
    static void TearDownTestSuite() {
        delete files;
        files = nullptr;
    }
    void SetUp() override {
        HostileFolder::SetUp();
        many = tree.game + "/many";
        ASSERT_EQ(moveEntry(files->path, many), "");
    }
    void TearDown() override {
        HostileFolder::TearDown();
        EXPECT_EQ(moveEntry(many, files->path), "");
        for (const QByteArray& name : deleted)
            files->add(name);
    }
    static inline ManyFiles* files = nullptr;
    QByteArray many;
    std::vector<QByteArray> deleted;
};

// 30,000 files: opened, every entry of every list selected with the arrow
// keys, clicks at both ends, one deletion per list.
TEST_F(LargeFolder, OpensSelectsEveryEntryAndDeletesOnePerList) {
    Form1& form = show();
    Disk large(many, {});
    openSource(form, many, By::DoubleClick, kBigFolderBound);
    for (const Kind& kind : kKinds) {
        FileListBox& list = form.*kind.list;
        ASSERT_EQ(list.listCount(), ManyFiles::count() / 3) << kind.name;
        clickAndCheck(form, kind, 0);
        clickAndCheck(form, kind, list.listCount() - 1);
        test::focusOn(list);
        within(
            std::string("arrowing through the large ") + kind.name + " list",
            [&] {
                QTest::keyClick(list.widget(), Qt::Key_Home);
                for (int row = 0; row < list.listCount(); ++row) {
                    if (row > 0)
                        QTest::keyClick(list.widget(), Qt::Key_Down);
                    // Every step shows the entry it reached; the files are empty.
                    if (list.listIndex() != row || (form.*kind.nameBox).text() != list.list(row) ||
                        (form.*kind.size).caption() != sizeTextOf(0)) {
                        ADD_FAILURE()
                            << "arrow key " << row << " in the " << kind.name << " list shows '"
                            << shown((form.*kind.nameBox).text()) << "' size '"
                            << (form.*kind.size).caption().toStdString() << "'";
                        break;
                    }
                }
            },
            kBigFolderBound);
        EXPECT_TRUE(takeMessages(recorder).isEmpty());
        disk.check(std::string("arrowing through the large ") + kind.name + " list");
    }
    for (const Kind& kind : kKinds) {
        FileListBox& list = form.*kind.list;
        const int row = list.listCount() / 2;
        const QByteArray name = encodeName(list.list(row));
        clickAndCheck(form, kind, row);
        const std::string what =
            std::string("deleting the ") + kind.name + " '" + shown(name) + "'";
        within(
            what, [&] { test::clickOn(form.*kind.deleteLabel); }, kBigFolderBound);
        deleted.push_back(name);
        large.trashed(name);
        disk.check(what);
        EXPECT_TRUE(takeMessages(recorder).isEmpty());
        EXPECT_EQ((form.*kind.count).caption(), QString::number(ManyFiles::count() / 3 - 1));
        expectListsMatchDisk(form, what);
    }
    large.check("every step in the large folder");
}

// ---------------------------------------------------------------------------
// Deleting.

TEST_F(HostileFolder, DeletesEachFileAndOnlyIt) {
    Form1& form = show();

    for (const Kind& kind : kKinds) {
        const std::string what = std::string("deleting with no ") + kind.name + " selected";
        within(what, [&] { test::clickOn(form.*kind.deleteLabel); });
        EXPECT_EQ(takeMessages(recorder), QStringList({kind.deleteUnselected})) << what;
        disk.check(what);
    }

#ifndef _WIN32
    // A file reached through the link loop is the file itself.
    openSource(form, tree.game + "/self");
    {
        const int row = rowOf(form.Level, "c!.j2l");
        ASSERT_GE(row, 0);
        clickAndCheck(form, kLevel, row);
        within("deleting through the link loop", [&] { test::clickOn(form.Label8); });
        disk.trashed(rel(tree.game + "/c!.j2l"));
        disk.check("deleting through the link loop");
        EXPECT_TRUE(takeMessages(recorder).isEmpty());
        expectListsMatchDisk(form, "deleting through the link loop");
    }
#endif

    // Every file of every list, in the game folder and in the odd folder.
    for (const QByteArray& folder : {tree.game, tree.oddFolder}) {
        openSource(form, folder);
        for (const Kind& kind : kKinds) {
            FileListBox& list = form.*kind.list;
            std::vector<QByteArray> names;
            for (int i = 0; i < list.listCount(); ++i)
                names.push_back(encodeName(list.list(i)));
            for (const QByteArray& name : names) {
                const int row = rowOf(list, name);
                ASSERT_GE(row, 0) << shown(name);
                clickAndCheck(form, kind, row);
                const std::string what =
                    std::string("deleting the ") + kind.name + " '" + shown(name) + "'";
                SCOPED_TRACE(what);
                const auto others = othersOf(form, kind);
                // The Recycle Bin is handed only what the shell names
                // exactly: the rest is asked about, and the user deletes it
                // for good.
                const bool asked = shellCannotName(folder + "/" + name);
                test::QuestionSeen seen;
                if (asked)
                    test::answerNextQuestion(test::Answer::Yes, &seen);
                test::moveTo(form.*kind.deleteLabel);
                within(what, [&] { test::clickOn(form.*kind.deleteLabel); });
                if (asked) {
                    EXPECT_TRUE(seen.shown) << "no question was asked";
                    EXPECT_TRUE(
                        seen.text.startsWith("The Recycle Bin cannot take '" +
                                             isolatedName(programForm(folder + "/" + name)) + "'"))
                        << shown(seen.text);
                    disk.removed(rel(folder + "/" + name));
                } else {
                    // Only the entry goes: a link, not what it points to.
                    disk.trashed(rel(folder + "/" + name));
                }
                disk.check(what);
                EXPECT_TRUE(takeMessages(recorder).isEmpty());
                EXPECT_EQ((form.*kind.nameBox).text(), "");
                EXPECT_EQ((form.*kind.size).caption(), "");
                EXPECT_EQ(list.fileName(), "");
                expectListsMatchDisk(form, what);
                expectOthersUnchanged(form, others);
            }
            EXPECT_EQ((form.*kind.count).caption(), "0");
            within("deleting from an empty list", [&] { test::clickOn(form.*kind.deleteLabel); });
            EXPECT_EQ(takeMessages(recorder), QStringList({kind.deleteUnselected}));
        }
    }

    // A folder removed while shown: the deletion fails and says so, and all
    // three lists show the truth, empty. Made anew for each kind.
    const QByteArray doomed = tree.game + "/doomed";
    for (const Kind& kind : kKinds) {
        if (!nodeOf(doomed, false)) {
            makeFolder(doomed);
            for (const char* n : {"gone.j2l", "gone.xm", "gone.j2t"})
                makeFile(doomed, n, 1234);
            disk = Disk(tree.root, {"records"});
            openSource(form, tree.game);
        }
        ASSERT_NO_FATAL_FAILURE(showAndRemove(form, doomed));
        clickAndCheck(form, kind, 0);
        const std::string what = std::string("deleting a ") + kind.name + " from a removed folder";
        within(what, [&] { test::clickOn(form.*kind.deleteLabel); });
        const QStringList messages = takeMessages(recorder);
        ASSERT_EQ(messages.size(), 1) << what;
        EXPECT_TRUE(
            messages[0].contains(displayName((form.*kind.list).path() + kSeparator + "gone")))
            << shown(messages[0]);
        for (const Kind& each : kKinds) {
            EXPECT_EQ((form.*each.list).listCount(), 0) << what << ": " << each.name;
            EXPECT_EQ((form.*each.count).caption(), "0") << what << ": " << each.name;
            EXPECT_EQ((form.*each.nameBox).text(), "") << what << ": " << each.name;
            EXPECT_EQ((form.*each.size).caption(), "") << what << ": " << each.name;
        }
        disk.check(what);
    }

    // The second drive with its medium taken out while shown.
    openSource(form, tree.game);
    within("choosing the second drive", [&] { chooseDrive(form.Drive1, Qt::Key_Down); });
    ASSERT_EQ(folderOf(form), tree.drive2);
    for (const Kind& kind : kKinds)
        clickAndCheck(form, kind, 0);
    table.setReady(programForm(tree.drive2), false);
    const QByteArray ejected = tree.root + "/drive2-ejected";
    ASSERT_EQ(moveEntry(tree.drive2, ejected), "");
    disk.moved(rel(tree.drive2), rel(ejected));
    // The first deletion finds the folder gone, and every list shows it.
    for (const Kind& kind : kKinds) {
        const std::string what = std::string("deleting a ") + kind.name + " from a drive taken out";
        if ((form.*kind.list).listCount() == 0) {
            EXPECT_EQ((form.*kind.count).caption(), "0") << what;
            continue;
        }
        clickAndCheck(form, kind, 0);
        within(what, [&] { test::clickOn(form.*kind.deleteLabel); });
        const QStringList messages = takeMessages(recorder);
        ASSERT_EQ(messages.size(), 1) << what;
        EXPECT_TRUE(messages[0].contains("disk")) << shown(messages[0]);
        for (const Kind& each : kKinds) {
            EXPECT_EQ((form.*each.list).listCount(), 0) << what << ": " << each.name;
            EXPECT_EQ((form.*each.count).caption(), "0") << what << ": " << each.name;
            EXPECT_EQ((form.*each.nameBox).text(), "") << what << ": " << each.name;
        }
        disk.check(what);
    }
    within("choosing the first drive", [&] { chooseDrive(form.Drive1, Qt::Key_Up); });
    ASSERT_EQ(folderOf(form), tree.game);

    // A folder that cannot be written: each deletion fails with the reason,
    // the file stays, listed and selected.
#ifdef _WIN32
    note("no read-only source folder: on Windows it takes an access list, which Wine does not "
         "enforce");
#else
    const QByteArray readOnly = tree.root + "/ro-source";
    makeFolder(readOnly);
    std::optional<Tmpfs> mount;
    if (runningAsRoot()) {
        // Root writes any folder; only a read-only file system stops it.
        mount.emplace(readOnly, "size=1m");
        if (!mount->ok())
            note("no read-only source folder: " + mount->why());
    }
    const bool mounted = mount && mount->ok();
    if (mounted || !runningAsRoot()) {
        for (const char* n : {"keep.j2l", "keep.xm", "keep.j2t"})
            makeFile(readOnly, n, 777);
        if (mounted) {
            ASSERT_TRUE(mount->makeReadOnly()) << mount->why();
        } else {
            ::chmod(readOnly.constData(), 0555);
        }
        disk = Disk(tree.root, {"records"});
        openSource(form, readOnly);
        for (const Kind& kind : kKinds) {
            clickAndCheck(form, kind, 0);
            const QString name = (form.*kind.list).list(0);
            const std::string what =
                std::string("deleting the ") + kind.name + " from a folder that cannot be written";
            within(what, [&] { test::clickOn(form.*kind.deleteLabel); });
            const QStringList messages = takeMessages(recorder);
            ASSERT_EQ(messages.size(), 1) << what;
            EXPECT_TRUE(messages[0].contains(name)) << shown(messages[0]);
            disk.check(what);
            expectListsMatchDisk(form, what);
            expectSelected(form, kind, name);
        }
        openSource(form, tree.game);
    }
#endif
}

// ---------------------------------------------------------------------------
// Copying.

enum class Target { SameFolder, ReadOnly, Full, Fresh };

struct Destination {
    const char* name;
    Target target;
};

using test::PrintTo;

// Whether the copy service can read the source as a regular file.
#ifdef _WIN32
bool copyable(const QByteArray& path) {
    const std::optional<Node> node = nodeOf(path, true);
    return node && node->type == 'f' && node->digest != "unreadable";
}
#else
bool copyable(const QByteArray& path) {
    struct stat st {};
    if (::stat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}
#endif

const QString kCopyFailed = "File Already Exists - Permission Denied";
const QByteArray kUpperInOtherCase = "upper.J2l";

class CopyingTo : public HostileFolder, public ::testing::WithParamInterface<Destination> {
protected:
    // Copies the selected file of a kind and checks the outcome against the
    // disk: a copy named like its source in the destination, the same bytes,
    // permissions and time, or a failure that left nothing behind.
    void copyAndCheck(Form1& form, const Kind& kind, const QByteArray& destination,
                      std::optional<bool> mustSucceed) {
        const QString name = (form.*kind.nameBox).text();
        const QByteArray source = folderOf(form) + "/" + encodeName(name);
        const QByteArray target = destination + "/" + encodeName(name);
        const std::optional<Node> before = nodeOf(target, false);
        const std::string what = std::string("copying the ") + kind.name + " '" + shown(name) +
                                 "' to '" + shown(destination) + "'";
        SCOPED_TRACE(what);
        const auto shownBefore = stateOf(form, kind);
        test::moveTo(form.*kind.copyLabel);
        within(what, [&] { test::clickOn(form.*kind.copyLabel); });
        const QStringList messages = takeMessages(recorder);
        ASSERT_EQ(messages.size(), 1);
        const bool succeeded =
            messages[0] == "File " + isolatedName(name) + " was copied successfully.";
        if (!succeeded && messages[0] != kCopyFailed) {
            // Not a refusal: the file, the destination and the system's reason.
            const QString prefix = "Cannot copy '" + isolatedName(name) + "' to '" +
                                   isolatedName(form.Text1.text()) + "': ";
            EXPECT_TRUE(messages[0].startsWith(prefix) && messages[0].size() > prefix.size())
                << shown(messages[0]);
        }
        if (mustSucceed) {
            EXPECT_EQ(succeeded, *mustSucceed) << shown(messages[0]);
        }
        if (succeeded) {
            EXPECT_FALSE(before) << "the copy reported success over an existing entry";
            std::optional<Node> copy = nodeOf(source, true);
            ASSERT_TRUE(copy);
            copy->links = 1;
            disk.added(rel(target), *copy);
#ifndef _WIN32
            if (copy->size == kHugeSize) {
                struct stat st {};
                ASSERT_EQ(::stat(target.constData(), &st), 0);
                EXPECT_LT(qint64(st.st_blocks) * 512, qint64(64) << 20)
                    << "the copy of the sparse file took its full size on disk";
            }
#endif
        }
        disk.check(what);
        EXPECT_TRUE(stateOf(form, kind) == shownBefore) << "the window changed";
        expectWindowTruthful(form, what);
    }

    void copyEveryFile(Form1& form, const QByteArray& destination,
                       const std::function<std::optional<bool>(const QByteArray&)>& expected) {
        for (const Kind& kind : kKinds) {
            FileListBox& list = form.*kind.list;
            for (int row = 0; row < list.listCount(); ++row) {
                clickAndCheck(form, kind, row, false);
                copyAndCheck(form, kind, destination,
                             expected(folderOf(form) + "/" + encodeName(list.list(row))));
            }
        }
    }
};

TEST_P(CopyingTo, CopiesEachFileOrSaysWhyNot) {
    const Destination& d = GetParam();
#ifdef _WIN32
    if (d.target == Target::ReadOnly)
        GTEST_SKIP() << "a folder closed to writing takes an access list on Windows, which Wine "
                        "does not enforce";
    if (d.target == Target::Full)
        GTEST_SKIP() << "a full destination is a small tmpfs, which only Linux mounts";
#endif
    QByteArray destination = tree.game;
#ifndef _WIN32
    std::optional<Tmpfs> tmpfs;
#endif
    if (d.target != Target::SameFolder) {
        destination = tree.root + "/dest";
        makeFolder(destination);
    }
#ifndef _WIN32
    if (d.target == Target::ReadOnly) {
        if (runningAsRoot()) {
            // Root writes any folder; a read-only file system stops it.
            tmpfs.emplace(destination, "size=1m");
            if (!tmpfs->ok())
                GTEST_SKIP() << "a read-only folder needs a read-only mount as root: "
                             << tmpfs->why();
            ASSERT_TRUE(tmpfs->makeReadOnly()) << tmpfs->why();
            note("running as root: the read-only destination is a read-only tmpfs");
        } else {
            ::chmod(destination.constData(), 0555);
        }
    }
    if (d.target == Target::Full) {
        tmpfs.emplace(destination, "size=256k");
        if (!tmpfs->ok())
            GTEST_SKIP() << "a full destination needs a small tmpfs: " << tmpfs->why();
        const int fd = ::open((destination + "/.filler").constData(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        const QByteArray block(4096, 'F');
        while (::write(fd, block.constData(), size_t(block.size())) > 0) {
        }
        ::close(fd);
    }
#endif
    // A name that differs from a source's only in letter case: the same
    // name where names are compared so (Windows).
    if (d.target == Target::Fresh)
        makeFile(destination, kUpperInOtherCase, 5);
    disk = Disk(tree.root, {"records"});

    Form1& form = show();
    within("choosing the Copy Menu", [&] { chooseMenu(form, "Copy Menu"); });
    ASSERT_TRUE(form.Picture1.visible());
    within("opening the destination", [&] { goTo(form.Dir2, destination); });
    ASSERT_EQ(testForm(form.Dir2.path()), destination);
    EXPECT_EQ(form.Text1.text(), form.Dir2.path() + kSeparator);
    disk.check("opening the destination");

    for (const Kind& kind : kKinds) {
        const std::string what = std::string("copying with no ") + kind.name + " selected";
        within(what, [&] { test::clickOn(form.*kind.copyLabel); });
        EXPECT_EQ(takeMessages(recorder), QStringList({kind.copyUnselected})) << what;
        disk.check(what);
    }

    switch (d.target) {
    case Target::SameFolder:
    case Target::ReadOnly:
        // The target is the source itself, or cannot be written: every copy
        // fails and nothing is touched.
        copyEveryFile(form, destination, [](const QByteArray&) { return false; });
        break;
    case Target::Full:
        // Whatever needs room fails and leaves nothing; an empty file needs none.
        copyEveryFile(form, destination, [](const QByteArray& source) -> std::optional<bool> {
            if (!copyable(source))
                return false;
            if (lengthOf(source).value_or(0) > 0)
                return false;
            return std::nullopt;
        });
        break;
    case Target::Fresh: {
        copyEveryFile(form, destination, [](const QByteArray& source) -> std::optional<bool> {
            const QString name = decodeName(source.mid(source.lastIndexOf('/') + 1));
            if (name.compare(decodeName(kUpperInOtherCase), kPathCase) == 0)
                return false;
            return copyable(source);
        });
        // Once more: the copy is there now, and stays as it is.
        clickAndCheck(form, kLevel, rowOf(form.Level, "castle.j2l"), false);
        copyAndCheck(form, kLevel, destination, false);

        // From the odd folder: the exact names arrive.
        within("showing the Quick Menu", [&] { chooseMenu(form, "Quick Menu"); });
        openSource(form, tree.oddFolder);
        within("choosing the Copy Menu", [&] { chooseMenu(form, "Copy Menu"); });
        copyEveryFile(form, destination, [](const QByteArray&) { return true; });

        // From a folder removed while shown.
        const QByteArray doomed = tree.game + "/doomed";
        ASSERT_NO_FATAL_FAILURE(showAndRemove(form, doomed));
        {
            // The copy finds the folder gone, says so, and every list shows it.
            const std::string what = "copying a level from a removed folder";
            clickAndCheck(form, kLevel, 0, false);
            const QString name = form.LevelName.text();
            within(what, [&] { test::clickOn(form.*kLevel.copyLabel); });
            const QStringList messages = takeMessages(recorder);
            ASSERT_EQ(messages.size(), 1) << what;
            EXPECT_TRUE(messages[0].startsWith("Cannot copy '" + isolatedName(name) + "' to '" +
                                               isolatedName(form.Text1.text()) + "': the folder '"))
                << shown(messages[0]);
            EXPECT_TRUE(messages[0].contains("is gone")) << shown(messages[0]);
            for (const Kind& each : kKinds) {
                EXPECT_EQ((form.*each.list).listCount(), 0) << what << ": " << each.name;
                EXPECT_EQ((form.*each.count).caption(), "0") << what << ": " << each.name;
            }
            disk.check(what);
        }

        // Into a destination removed while shown.
        openSource(form, tree.game);
        const QByteArray gone = tree.root + "/dest-gone";
        makeFolder(gone);
        disk = Disk(tree.root, {"records"});
        within("opening the destination", [&] { goTo(form.Dir2, gone); });
        ASSERT_EQ(removeFolder(gone), "");
        disk.removed(rel(gone));
        clickAndCheck(form, kLevel, rowOf(form.Level, "castle.j2l"), false);
        copyAndCheck(form, kLevel, gone, false);

        // Into a folder whose name is not UTF-8: the exact name arrives.
        within("opening the odd destination", [&] { goTo(form.Dir2, tree.oddFolder); });
        disk.check("opening the odd destination");
        clickAndCheck(form, kLevel, rowOf(form.Level, "castle.j2l"), false);
        copyAndCheck(form, kLevel, tree.oddFolder, true);

        // A destination drive that is not ready: the message, one more try,
        // the message again; the destination stays where it was.
        table.setReady(programForm(tree.drive2), false);
        within("choosing a destination drive that is not ready",
               [&] { chooseDrive(form.Drive2, Qt::Key_Down); });
        const QString message = "Make sure your '" + tree.driveText(tree.drive2, "JJ2DISK") +
                                "' isn't empty, smart one.";
        EXPECT_EQ(takeMessages(recorder), QStringList({message, message}));
        EXPECT_EQ(testForm(form.Dir2.path()), tree.oddFolder);
        EXPECT_EQ(form.Drive2.drive(), tree.driveText(tree.root));
        disk.check("choosing a destination drive that is not ready");
        break;
    }
    }
}

INSTANTIATE_TEST_SUITE_P(Destinations, CopyingTo,
                         ::testing::Values(Destination{"SameFolder", Target::SameFolder},
                                           Destination{"ReadOnlyFolder", Target::ReadOnly},
                                           Destination{"FullDisk", Target::Full},
                                           Destination{"FreshFolder", Target::Fresh}),
                         test::RowName());

// ---------------------------------------------------------------------------
// Launching and playing.

using Start = test::ProgramRun;

#ifdef _WIN32
// Whether the shell reads what a user registers (HKCU\Software\Classes):
// Windows does; Wine's shell reads only the machine's classes, which the test
// programs run meanwhile share.
bool shellReadsUserClasses() { return !test::underWine(); }

// The opener stand-in as the shell's program for the music kinds and for web
// and mail addresses, registered for the user for the length of a case where
// the shell reads it; a kind the user has an entry of their own for is left
// alone, and said so. .j2b stays without a player: other test programs run
// meanwhile expect so.
class ShellOpener {
public:
    static constexpr const char* kName = "opener";
    explicit ShellOpener(const QByteArray& bin) {
        if (!shellReadsUserClasses())
            return;
        const QByteArray program = bin + "/" + test::programFile(kName);
        const std::wstring command = L"\"" + programForm(program).toStdWString() + L"\" \"%1\"";
        set(L"Software\\Classes\\Lumiver.TestPlayer\\shell\\open\\command", command);
        for (const wchar_t* kind : {L".xm", L".mod", L".s3m", L".it"})
            set(std::wstring(L"Software\\Classes\\") + kind, kProgId);
        for (const wchar_t* scheme : {L"http", L"https", L"mailto"}) {
            const std::wstring key = std::wstring(L"Software\\Classes\\") + scheme;
            if (set(key, kUrlMark) && set(key + L"\\shell\\open\\command", command))
                RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), L"URL Protocol", REG_SZ, L"", 2);
        }
    }
    ~ShellOpener() {
        for (auto it = made_.rbegin(); it != made_.rend(); ++it)
            RegDeleteTreeW(HKEY_CURRENT_USER, it->c_str());
    }
    // Whether every kind and scheme went to the stand-in.
    bool complete() const { return taken_.empty(); }
    std::string taken() const { return taken_; }

private:
    // Sets the default value of a key this case makes; false for a key that
    // was there already.
    bool set(const std::wstring& key, const std::wstring& value) {
        // The key under Software\\Classes that the case owns.
        const std::size_t classes = std::wstring(L"Software\\Classes\\").size();
        const std::wstring top = key.substr(0, key.find(L'\\', classes));
        HKEY existing = nullptr;
        const bool ours = std::find(made_.begin(), made_.end(), top) != made_.end();
        if (!ours && RegOpenKeyExW(HKEY_CURRENT_USER, top.c_str(), 0, KEY_READ, &existing) ==
                         ERROR_SUCCESS) {
            // What a case that ended early left is taken over.
            wchar_t held[64] = {};
            DWORD size = sizeof held - sizeof(wchar_t);
            RegGetValueW(existing, nullptr, nullptr, RRF_RT_REG_SZ, nullptr, held, &size);
            RegCloseKey(existing);
            const std::wstring value = held;
            if (value != kProgId && value != kUrlMark && !top.ends_with(kProgId)) {
                taken_ += " " + QString::fromStdWString(top).toStdString();
                return false;
            }
        }
        if (!ours)
            made_.push_back(top);
        const LSTATUS status =
            RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), nullptr, REG_SZ, value.c_str(),
                            DWORD((value.size() + 1) * sizeof(wchar_t)));
        EXPECT_EQ(status, ERROR_SUCCESS) << QString::fromStdWString(key).toStdString();
        return status == ERROR_SUCCESS;
    }
    static constexpr const wchar_t* kProgId = L"Lumiver.TestPlayer";
    static constexpr const wchar_t* kUrlMark = L"URL:Lumiver test opener";
    std::vector<std::wstring> made_;
    std::string taken_;
};
const char* const kOpener = ShellOpener::kName;
#else
const char* const kOpener = "xdg-open";
#endif

// The file the opener is handed for a music file: its path in the
// program's own form.
QByteArray openedAs(const QByteArray& path) { return encodeName(programForm(path)); }

class Launching : public HostileFolder {
protected:
    // The starts recorded since the last call, oldest first.
    std::vector<Start> takeStarts() { return test::takeRuns(tree.records); }

    // Waits for the one start an action names, bounded: a program that never
    // starts fails here instead of hanging.
    std::optional<Start> awaitStart(const std::string& what) {
        std::vector<Start> starts;
        test::waitUntil([&] {
            starts = takeStarts();
            return !starts.empty();
        });
        if (starts.empty()) {
            ADD_FAILURE() << what << ": nothing was started within 20 s";
            return std::nullopt;
        }
        std::string all;
        for (const Start& s : starts)
            all += "\n  " + describe(s);
        EXPECT_EQ(starts.size(), 1u) << what << ": more than one program started:" << all;
        return starts.front();
    }

    // Clicks a launch label and checks that exactly the named program started
    // with exactly the named arguments.
    void launchAndCheck(Label& label, const QByteArray& program, const QByteArray& folder,
                        const QList<QByteArray>& arguments, const std::string& what) {
        SCOPED_TRACE(what);
        const WindowShown before = windowOf(*form_);
        test::moveTo(label);
        within(what, [&] { test::clickOn(label); });
        const std::optional<Start> start = awaitStart(what);
        const QStringList messages = takeMessages(recorder);
        EXPECT_TRUE(messages.isEmpty()) << shown(messages.join(u'|'));
        if (start) {
            EXPECT_EQ(start->name, program);
            if (!folder.isEmpty()) {
                // On Windows as the system names it, letter case aside.
                EXPECT_EQ(testForm(decodeName(start->folder)).toLower(), folder.toLower())
                    << shown(start->folder);
            }
            EXPECT_TRUE(start->arguments == arguments)
                << "started " << describe(*start) << ", expected " << arguments.size()
                << " argument(s)" << (arguments.isEmpty() ? "" : ": '" + shown(arguments[0]) + "'");
        }
        disk.check(what);
        EXPECT_TRUE(windowOf(*form_) == before) << "the window changed";
        expectListsMatchDisk(*form_, what);
    }

    // Clicks a launch label that cannot start anything: a message, no start.
    void launchRefused(Label& label, const char* program, const std::string& what) {
        SCOPED_TRACE(what);
        within(what, [&] { test::clickOn(label); });
        const QStringList messages = takeMessages(recorder);
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].contains(program)) << shown(messages[0]);
        QTest::qWait(50);
        const std::vector<Start> starts = takeStarts();
        EXPECT_TRUE(starts.empty()) << "started " << describe(starts.front());
        disk.check(what);
    }

    struct WindowShown {
        std::vector<KindState> kinds;
        QString text4, dir1;
        bool operator==(const WindowShown&) const = default;
    };
    WindowShown windowOf(Form1& form) {
        WindowShown w;
        for (const Kind& kind : kKinds)
            w.kinds.push_back(stateOf(form, kind));
        w.text4 = form.Text4.text();
        w.dir1 = form.Dir1.path();
        return w;
    }

    QByteArray realGame() const {
#ifdef _WIN32
        return tree.game;
#else
        char resolved[PATH_MAX];
        return ::realpath(tree.game.constData(), resolved) ? QByteArray(resolved) : tree.game;
#endif
    }

    // Music that does not play: of a kind no player is set up for (on
    // Windows .j2b, see ShellOpener), or a file the shell cannot name. The
    // click says so, naming the file, and starts nothing.
    static bool unplayable(const QByteArray& path) {
#ifdef _WIN32
        return !shellReadsUserClasses() || endsWithFolded(path, ".j2b") || shellCannotName(path);
#else
        (void)path;
        return false;
#endif
    }
    void playRefused(Form1& form, const QByteArray& path, const std::string& what) {
        SCOPED_TRACE(what);
        within(what, [&] { test::clickOn(form.Label2); });
        test::waitUntil([&] { return !recorder.messages.isEmpty(); });
        const QString opening = "Cannot open '" + isolatedName(programForm(path)) + "': ";
        const QStringList messages = takeMessages(recorder);
        ASSERT_EQ(messages.size(), 1) << shown(messages.join(u'|'));
        // The shell opens by the short form, in which a device's name or a
        // path past MAX_PATH would name another file or none.
        EXPECT_EQ(messages[0],
                  opening + (shellCannotName(path)
                                 ? "Windows programs cannot open its name or path."
                                 : "no player for this music file is set up on this desktop."));
        EXPECT_TRUE(takeStarts().empty());
        disk.check(what);
    }

#ifdef _WIN32
    ShellOpener opener{tree.bin};
#endif
    Form1* form_ = nullptr;
};

TEST_F(Launching, StartsEachLevelInBothProgramsAndPlaysEachMusicFile) {
#ifdef _WIN32
    if (!opener.complete())
        GTEST_SKIP() << "the user has programs of their own set up for" << opener.taken();
#endif
    Form1& form = show();
    form_ = &form;
    const QByteArray game = realGame();

    // Nothing selected: the programs start without a level; no music plays.
    launchAndCheck(form.Label1, "JCS", game, {}, "launching JCS with no level selected");
    launchAndCheck(form.Label4, "Jazz2", game, {}, "launching Jazz2 with no level selected");
    within("playing with no music selected", [&] { test::clickOn(form.Label2); });
    EXPECT_EQ(takeMessages(recorder), QStringList({"Select A Music File First"}));

    for (int row = 0; row < form.Level.listCount(); ++row) {
        const QByteArray name = encodeName(form.Level.list(row));
        clickAndCheck(form, kLevel, row);
        launchAndCheck(form.Label1, "JCS", game, {name}, "launching '" + shown(name) + "' in JCS");
        launchAndCheck(form.Label4, "Jazz2", game, {name},
                       "launching '" + shown(name) + "' in Jazz2");
    }
    for (int row = 0; row < form.Music.listCount(); ++row) {
        const QByteArray name = encodeName(form.Music.list(row));
        clickAndCheck(form, kMusic, row);
        const std::string what = "playing '" + shown(name) + "'";
        if (unplayable(tree.game + "/" + name)) {
            playRefused(form, tree.game + "/" + name, what);
            continue;
        }
        launchAndCheck(form.Label2, kOpener, {}, {openedAs(tree.game + "/" + name)}, what);
    }

    // The site and the mail go to the desktop's opener as addresses.
    std::vector<Label*> addresses{&form.Label6, &form.Label7};
#ifdef _WIN32
    if (!shellReadsUserClasses()) {
        note("the addresses are not opened: Wine's shell hands them to the Linux desktop's "
             "browser, and reads no stand-in registered for the user");
        addresses.clear();
    }
#endif
    for (Label* label : addresses) {
        test::moveTo(*label);
        within("opening an address", [&] { test::clickOn(*label); });
        EXPECT_TRUE(takeMessages(recorder).isEmpty());
        const std::optional<Start> start = awaitStart("opening an address");
        ASSERT_TRUE(start);
        EXPECT_EQ(start->name, kOpener);
        ASSERT_EQ(start->arguments.size(), 1);
        const QByteArray address = start->arguments[0];
        EXPECT_TRUE(label == &form.Label6
                        ? address.startsWith("https://") || address.startsWith("http://")
                        : address.startsWith("mailto:"))
            << shown(address);
        disk.check("opening an address");
    }

    // A folder without the programs: a message names the missing one; the
    // music there reaches the opener by its exact bytes.
    openSource(form, tree.oddFolder);
    clickAndCheck(form, kLevel, 0);
    launchRefused(form.Label1, "JCS", "launching from a folder without JCS");
    launchRefused(form.Label4, "Jazz2", "launching from a folder without Jazz2");
    clickAndCheck(form, kMusic, 0);
    if (unplayable(tree.oddFolder + "/" + oddMusic()))
        playRefused(form, tree.oddFolder + "/" + oddMusic(),
                    "playing a music file in the odd folder");
    else
        launchAndCheck(form.Label2, kOpener, {}, {openedAs(tree.oddFolder + "/" + oddMusic())},
                       "playing a music file in the odd folder");

    // A music file gone after it was selected: nothing plays, nothing is said.
    openSource(form, tree.game + "/doomed");
    clickAndCheck(form, kMusic, 0);
    ASSERT_EQ(removeFile(tree.game + "/doomed/gone.xm"), "");
    disk.removed(rel(tree.game + "/doomed/gone.xm"));
    within("playing a music file that is gone", [&] { test::clickOn(form.Label2); });
    EXPECT_TRUE(takeMessages(recorder).isEmpty());
    disk.check("playing a music file that is gone");

    // The second drive's JCS is not marked as a program; it has no Jazz2.
    openSource(form, tree.game);
    within("choosing the second drive", [&] { chooseDrive(form.Drive1, Qt::Key_Down); });
    ASSERT_EQ(folderOf(form), tree.drive2);
    clickAndCheck(form, kLevel, 0);
    launchRefused(form.Label1, "JCS", "launching a JCS that is not a program");
    launchRefused(form.Label4, "Jazz2", "launching from a drive without Jazz2");

    // Nothing more starts later, and every started program was collected.
    QTest::qWait(500);
    const std::vector<Start> late = takeStarts();
    EXPECT_TRUE(late.empty()) << "started later: " << describe(late.front());
    EXPECT_TRUE(test::zombiesCollectedWithin(20000)) << "started programs were left as zombies";
}

} // namespace
} // namespace lumiver
