// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/error.h"
#include "platform/system/file_error.h"
#include "platform/system/file_names.h"
#include "platform/system/file_services.h"
#include "platform/system/folder_identity.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/awkward_names.h"
#include "support/fixtures.h"
#include "support/printing.h"
#include "support/raw_files.h"
#include "support/tmpfs.h"
#include "support/unprivileged.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <stddef.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

using namespace lumiver;
namespace fs = lumiver::fileservices;

namespace {

// Tests looking up, deleting and copying files against a real file system. A test arranges a
// Workspace through system calls on raw bytes, calls a service with a Qt path, and checks the disk
// through system calls again. Errors come back from failureOf as code and text, and snapshots from
// before and after show that a failed call changed nothing. Later tests take system calls away
// with a seccomp filter, fill a small file system, and swap a folder after its identity was taken.
constexpr std::int64_t kGiB = std::int64_t(1) << 30;

// The tests speak to the system in bytes, as the program must, so that a name
// Qt would decode lossily is still created and checked exactly.
QByteArray bytesOf(const QString& path) { return encodeName(path); }

// The way back from bytesOf; the tests count on a name surviving both ways byte for byte.
QString pathOf(const QByteArray& bytes) { return decodeName(bytes); }

// The helper reports an error as text, so an empty string means success. A failure here returns to
// the test, which carries on.
void writeBytes(const QByteArray& path, const std::string& content, mode_t mode = 0644) {
    ASSERT_EQ(test::writeFileBytes(path, content, mode), "") << path.constData();
}

using test::fileBytes;

// Reads one stretch at an offset, so a file of 3 GiB can be checked without loading it.
std::string readAt(const QByteArray& path, off_t offset, std::size_t size) {
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return "<cannot open>";
    std::string out(size, '\0');
    const ssize_t n = ::pread(fd, out.data(), size, offset);
    ::close(fd);
    // A short read shrinks the result and a failed one empties it, so missing data never looks
    // like the zero bytes the buffer began with.
    out.resize(n < 0 ? 0 : std::size_t(n));
    return out;
}

// The same seed gives the same bytes on every run, so a failure can be repeated.
std::string randomBytes(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string out(size, '\0');
    for (char& c : out)
        c = char(random() & 0xFF);
    return out;
}

bool exists(const QByteArray& path) {
    struct stat st;
    // lstat, so that a dangling link counts as existing; stat would follow it and report nothing
    // there.
    return ::lstat(path.constData(), &st) == 0;
}

using test::allEntries;

// What a folder holds, deep enough to tell whether anything in it changed.
std::map<std::string, std::string> snapshot(const QByteArray& folder) {
    std::map<std::string, std::string> out;
    // One level deep: a folder inside is recorded by its mode, not by what it holds. Times are not
    // recorded.
    for (const std::string& name : allEntries(folder)) {
        const QByteArray path = folder + "/" + QByteArray::fromStdString(name);
        struct stat st;
        if (::lstat(path.constData(), &st) != 0) {
            // The entry was listed but had gone by the time it was looked at.
            out[name] = "vanished";
        } else if (S_ISLNK(st.st_mode)) {
            char target[4096];
            const ssize_t n = ::readlink(path.constData(), target, sizeof target);
            // The link's own text, not the file it reaches; readlink adds no closing zero, so the
            // length must come from n.
            out[name] = "link:" + std::string(target, n < 0 ? 0 : std::size_t(n));
        } else if (S_ISREG(st.st_mode)) {
            // The mode is written in decimal: a.j2l with 0644 becomes "file:420:level A" and a
            // newline. An unreadable file still has an entry, so losing it would show.
            out[name] = "file:" + std::to_string(st.st_mode & 07777) + ":" +
                        fileBytes(path).value_or("<unreadable>");
        } else {
            out[name] = "other:" + std::to_string(st.st_mode);
        }
    }
    return out;
}

void expectContains(const std::string& text, const std::string& part) {
    EXPECT_NE(text.find(part), std::string::npos) << "'" << text << "' lacks '" << part << "'";
}

// Runs f, expecting it to throw lumiver::Error; returns the error's code and text.
std::pair<int, std::string> failureOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const Error& e) {
        // Another type of exception is not caught here and fails the test as an unexpected one.
        return {e.code(), e.what()};
    }
    // Reached when f returns normally. The caller still gets a pair, and its own checks on code 0
    // and an empty text fail as well.
    ADD_FAILURE() << "no lumiver::Error was thrown";
    return {0, {}};
}

// Runs f; returns the lumiver::Error's code and text if it throws one.
std::optional<std::pair<int, std::string>> failureOrNothing(const std::function<void()>& f) {
    try {
        f();
    } catch (const Error& e) {
        // The text is copied, since what() points into an exception that ends with the handler.
        return std::pair{e.code(), std::string(e.what())};
    }
    return std::nullopt;
}

// A temporary folder with src/ (holding a.j2l) and dst/ (empty).
struct Workspace {
    // Declared first, so it is destroyed after the destructor's body has unlocked the folders
    // inside it.
    test::TempDir tmp;
    QString root;
    QByteArray rootBytes;

    Workspace() {
        EXPECT_TRUE(tmp.isValid());
        root = tmp.path();
        rootBytes = bytesOf(root);
        ::mkdir((rootBytes + "/src").constData(), 0755);
        ::mkdir((rootBytes + "/dst").constData(), 0755);
        writeBytes(rootBytes + "/src/a.j2l", "level A\n");
    }
    ~Workspace() {
        // Cases may have locked folders; open them again so they can be removed.
        ::chmod((rootBytes + "/src").constData(), 0755);
        ::chmod((rootBytes + "/dst").constData(), 0755);
    }
    // The same place in two forms: at() gives bytes for system calls, path() a Qt string for the
    // services under test.
    QByteArray at(const char* relative) const { return rootBytes + "/" + relative; }
    QString path(const char* relative) const { return root + "/" + relative; }
};

// ---------------------------------------------------------------- fileDetails

TEST(FileDetails, GiveTheTrueSizeThroughEveryWayOfNamingTheFile) {
    struct Case {
        const char* name;
        std::int64_t size;
        bool sparse;
    };
    // 3 GiB is 3221225472, more than a signed 32-bit number can hold, so a length cut to 32 bits
    // would show.
    const Case cases[] = {
        {"empty", 0, false},           {"one byte", 1, false},           {"999 bytes", 999, false},
        {"12345 bytes", 12345, false}, {"3 GiB sparse", 3 * kGiB, true},
    };
    Workspace ws;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray file = ws.at("src/sized.bin");
        // Extending an empty file by ftruncate gives it its length without writing 3 GiB.
        if (c.sparse) {
            writeBytes(file, "");
            const int fd = ::open(file.constData(), O_WRONLY | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::ftruncate(fd, off_t(c.size)), 0) << std::strerror(errno);
            ::close(fd);
        } else {
            writeBytes(file, std::string(std::size_t(c.size), 'x'));
        }
        ::unlink(ws.at("src/link.bin").constData());
        // The link of the row before is unlinked above, as symlink fails on a name in use. Its
        // target is relative and so is looked up in src.
        ASSERT_EQ(::symlink("sized.bin", ws.at("src/link.bin").constData()), 0);

        EXPECT_EQ(fs::fileDetails(ws.path("src/sized.bin")).length, c.size);
        EXPECT_EQ(fs::fileDetails(ws.root + "//src//sized.bin").length, c.size);
        EXPECT_EQ(fs::fileDetails(ws.path("src/link.bin")).length, c.size) << "follows the link";
        ::unlink(file.constData());
    }
}

// The identity tells the entry (a link as the link) from the file it
// reaches, and records a name that reaches nothing as nothing.
TEST(FileDetails, GiveTheEntryAndTheFileItReaches) {
    Workspace ws;
    ASSERT_EQ(::symlink("a.j2l", ws.at("src/link.j2l").constData()), 0);
    ASSERT_EQ(::symlink("nothing-here", ws.at("src/dangling.j2l").constData()), 0);
    // Filled by lstat for all three, so for the links these are the numbers of the link entries
    // and not of any file behind them.
    struct stat file {
    }, link{}, dangling{};
    ASSERT_EQ(::lstat(ws.at("src/a.j2l").constData(), &file), 0);
    ASSERT_EQ(::lstat(ws.at("src/link.j2l").constData(), &link), 0);
    ASSERT_EQ(::lstat(ws.at("src/dangling.j2l").constData(), &dangling), 0);

    const FileDetails plain = fs::fileDetails(ws.path("src/a.j2l"));
    EXPECT_TRUE(plain.identity.known);
    EXPECT_EQ(plain.identity.entry.serial, std::uint64_t(file.st_ino));
    EXPECT_EQ(plain.identity.entry.size, std::int64_t(file.st_size));
    EXPECT_EQ(plain.identity.entry.modifiedNanoseconds, std::int64_t(file.st_mtim.tv_nsec));
    // With no link in between, the entry and the file reached are one and the same.
    EXPECT_EQ(plain.identity.file, plain.identity.entry);

    const FileDetails linked = fs::fileDetails(ws.path("src/link.j2l"));
    EXPECT_EQ(linked.identity.entry.serial, std::uint64_t(link.st_ino));
    EXPECT_EQ(linked.identity.entry.type, std::uint32_t(S_IFLNK));
    // Reached through the link, the file has the identity it has when named directly.
    EXPECT_EQ(linked.identity.file, plain.identity.file);

    const FileDetails broken = fs::fileDetails(ws.path("src/dangling.j2l"));
    // There is an entry but no file behind it, hence no length; this is an answer and not an
    // error.
    EXPECT_EQ(broken.length, std::nullopt);
    EXPECT_EQ(broken.identity.entry.serial, std::uint64_t(dangling.st_ino));
    EXPECT_FALSE(broken.identity.file.exists);

    // A missing name, a missing folder and a plain file used as a folder: the system has different
    // errors for these, but all three come back as known to be absent, without an exception.
    for (const char* missing : {"src/missing.j2l", "nowhere/a.j2l", "src/a.j2l/x"}) {
        SCOPED_TRACE(missing);
        const FileDetails none = fs::fileDetails(ws.path(missing));
        EXPECT_EQ(none.length, std::nullopt);
        EXPECT_TRUE(none.identity.known);
        EXPECT_FALSE(none.identity.entry.exists);
        EXPECT_FALSE(none.identity.file.exists);
    }
    // As a C string the path would end at the NUL and name a.j2l, so it has to be refused rather
    // than looked up.
    const auto [code, what] =
        failureOf([&] { fs::fileDetails(ws.path("src/a.j2l") + QChar(0) + "x"); });
    EXPECT_EQ(code, EINVAL);
    expectContains(what, "'\u2068" + ws.root.toStdString() + "/");
}

// --------------------------------------------------------------- moveToTrash

TEST(DeleteFile, RemovesTheNamedEntryOrSaysWhyNot) {
    struct Case {
        const char* name;
        // Prepares the folder and returns the path to delete, relative to the root.
        std::function<QString(Workspace&)> arrange;
        int code; // 0: the deletion succeeds
        std::vector<const char*> gone;
        std::vector<const char*> kept;
    };
    // The link rows keep the link's target in the kept list, so a deletion that followed the link
    // would be caught.
    const std::vector<Case> cases = {
        {"regular file", [](Workspace&) { return QString("src/a.j2l"); }, 0, {"src/a.j2l"}, {}},
        {"doubled separator",
         [](Workspace&) { return QString("src//a.j2l"); },
         0,
         {"src/a.j2l"},
         {}},
        {"symlink, not its target",
         [](Workspace& ws) {
             ::symlink("a.j2l", ws.at("src/link.j2l").constData());
             return QString("src/link.j2l");
         },
         0,
         {"src/link.j2l"},
         {"src/a.j2l"}},
        {"dangling symlink",
         [](Workspace& ws) {
             ::symlink("nothing-here", ws.at("src/dangling.j2l").constData());
             return QString("src/dangling.j2l");
         },
         0,
         {"src/dangling.j2l"},
         {"src/a.j2l"}},
        {"symlink to a folder",
         [](Workspace& ws) {
             ::symlink("../dst", ws.at("src/folder-link").constData());
             return QString("src/folder-link");
         },
         0,
         {"src/folder-link"},
         {"dst"}},
        {"missing file",
         [](Workspace&) { return QString("src/missing.j2l"); },
         ENOENT,
         {},
         {"src/a.j2l"}},
        {"folder", [](Workspace&) { return QString("dst"); }, EISDIR, {}, {"dst"}},
        {"embedded NUL",
         [](Workspace&) { return QString("src/a.j2l") + QChar(0) + QString("x"); },
         EINVAL,
         {},
         {"src/a.j2l"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh workspace for each row, since rows delete and plant entries that the next one
        // must not see.
        Workspace ws;
        // arrange runs here, before the deletion, and may add entries to the workspace.
        const QString path = ws.root + "/" + c.arrange(ws);
        if (c.code == 0) {
            std::optional<TrashResult> result;
            EXPECT_NO_THROW(result = fs::moveToTrash(path));
            // A refusal to trash comes back in the result and not as an exception, so not throwing
            // is not enough.
            EXPECT_TRUE(result && result->trashed) << (result ? result->refusal.toStdString() : "");
        } else {
            const auto [code, what] = failureOf([&] { fs::moveToTrash(path); });
            EXPECT_EQ(code, c.code);
            expectContains(what, "Cannot delete '\u2068" + ws.root.toStdString());
            // For a folder the message explains itself in words of its own instead of the system's
            // text for the code.
            if (c.code != EISDIR)
                expectContains(what, std::strerror(c.code));
            else
                expectContains(what, "folder");
        }
        for (const char* name : c.gone)
            EXPECT_FALSE(exists(ws.at(name))) << name;
        for (const char* name : c.kept)
            EXPECT_TRUE(exists(ws.at(name))) << name;
    }
}

TEST(DeleteFile, RefusesInAReadOnlyFolder) {
    // Root is not bound by permission bits, so the case has to run without privilege to mean
    // anything.
    LUMIVER_RUN_UNPRIVILEGED();
    Workspace ws;
    // Removing an entry needs write permission on its folder; the file's own mode does not matter
    // and stays as it was.
    ASSERT_EQ(::chmod(ws.at("src").constData(), 0555), 0);
    const auto [code, what] = failureOf([&] { fs::moveToTrash(ws.path("src/a.j2l")); });
    EXPECT_EQ(code, EACCES);
    expectContains(what, "a.j2l");
    expectContains(what, std::strerror(EACCES));
    EXPECT_TRUE(exists(ws.at("src/a.j2l")));
}

// ---------------------------------------------------------------- copyFile

TEST(CopyFile, MakesAnIdenticalFileWithModeAndTime) {
    struct Case {
        const char* name;
        std::string content;
        mode_t mode;
        struct timespec mtime;
        bool doubledSeparators;
    };
    // The rows include an empty file, a source without write permission, special bits, and the
    // highest nanosecond value, 999999999, which rounding would carry into the next second.
    const Case cases[] = {
        {"empty", "", 0644, {1000000000, 0}, false},
        {"one byte", "x", 0600, {1234567890, 123456789}, false},
        {"999 bytes executable", std::string(999, '\x7f'), 0755, {1500000000, 5}, false},
        {"12345 random read-only", randomBytes(12345, 7), 0444, {946684800, 999999999}, false},
        {"setgid and sticky dropped", "abc", 03750, {1700000000, 42}, false},
        {"two MiB through doubled separators",
         randomBytes(2 << 20, 9),
         0640,
         {1600000000, 1},
         true},
    };
    // The umask can be read only by setting it, so it is put to 0 for a moment and restored on the
    // next line.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Workspace ws;
        const QByteArray source = ws.at("src/a.j2l");
        writeBytes(source, c.content, c.mode);
        const struct timespec times[2] = {{1100000000, 0}, c.mtime};
        // Done after writing, because writing sets the modification time to now.
        ASSERT_EQ(::utimensat(AT_FDCWD, source.constData(), times, 0), 0);

        const QString from = c.doubledSeparators ? ws.root + "/src//a.j2l" : ws.path("src/a.j2l");
        const QString to = c.doubledSeparators ? ws.root + "//dst//a.j2l" : ws.path("dst/a.j2l");
        ASSERT_NO_THROW(fs::copyFile(from, to));

        const QByteArray copy = ws.at("dst/a.j2l");
        EXPECT_EQ(fileBytes(copy), c.content);
        struct stat st;
        ASSERT_EQ(::stat(copy.constData(), &st), 0);
        // The permission bits as the umask allows; never the special bits.
        EXPECT_EQ(st.st_mode & 07777, c.mode & 0777 & ~mask);
        EXPECT_EQ(st.st_mtim.tv_sec, c.mtime.tv_sec);
        EXPECT_EQ(st.st_mtim.tv_nsec, c.mtime.tv_nsec);
        // The copy and nothing beside it: a temporary left under another name would show here.
        EXPECT_EQ(allEntries(ws.at("dst")), std::set<std::string>{"a.j2l"});
        EXPECT_EQ(fileBytes(source), c.content) << "source untouched";
    }
}

struct CopyFailure {
    std::string name;
    // Prepares the workspace and returns source and target paths.
    std::function<std::pair<QString, QString>(Workspace&)> arrange;
    // The errno value that the thrown error must carry.
    int code;
    // True where the failure comes from permission bits, which would not stop root.
    bool needsPermissions = false;
};

using test::PrintTo;

class CopyFileFailure : public ::testing::TestWithParam<CopyFailure> {};

TEST_P(CopyFileFailure, FailsAndLeavesBothFoldersAsTheyWere) {
    const CopyFailure& c = GetParam();
    if (c.needsPermissions)
        LUMIVER_RUN_UNPRIVILEGED();
    Workspace ws;
    // Arranged before the snapshots, so that what a case plants counts as part of how the folders
    // were.
    const auto [source, target] = c.arrange(ws);
    const auto srcBefore = snapshot(ws.at("src"));
    const auto dstBefore = snapshot(ws.at("dst"));

    const auto [code, what] = failureOf([&] { fs::copyFile(source, target); });
    EXPECT_EQ(code, c.code) << what;
    expectContains(what, "Cannot copy '\u2068");
    // Up to a NUL, should the shown copy hold one.
    const QString shownTarget = displayName(pathOf(nativePath(target)));
    // Without a NUL indexOf gives -1, and left(-1) returns the whole string; with one, the text
    // before it is compared.
    expectContains(what, shownTarget.left(shownTarget.indexOf(QChar(0))).toStdString());

    EXPECT_EQ(snapshot(ws.at("src")), srcBefore);
    EXPECT_EQ(snapshot(ws.at("dst")), dstBefore);
    ::chmod(ws.at("src/a.j2l").constData(), 0644); // one case locked it
    EXPECT_EQ(fileBytes(ws.at("src/a.j2l")), "level A\n");
}

// The EEXIST rows show that a copy never replaces an entry, whatever the entry is. Those named
// onto_itself reach the source by other paths, where opening the target for writing could have
// emptied the source.
const CopyFailure copyFailures[] = {
    {"target_exists",
     [](Workspace& ws) {
         writeBytes(ws.at("dst/a.j2l"), "keep me");
         return std::pair{ws.path("src/a.j2l"), ws.path("dst/a.j2l")};
     },
     EEXIST},
    {"target_is_a_dangling_symlink",
     [](Workspace& ws) {
         ::symlink("nothing-here", ws.at("dst/a.j2l").constData());
         return std::pair{ws.path("src/a.j2l"), ws.path("dst/a.j2l")};
     },
     EEXIST},
    {"target_is_a_symlink_to_another_file",
     [](Workspace& ws) {
         // b.j2l is there to be harmed: a copy that followed the link would overwrite it, and the
         // snapshot of dst would differ.
         writeBytes(ws.at("dst/b.j2l"), "keep me");
         ::symlink("b.j2l", ws.at("dst/a.j2l").constData());
         return std::pair{ws.path("src/a.j2l"), ws.path("dst/a.j2l")};
     },
     EEXIST},
    {"target_is_a_folder",
     [](Workspace& ws) {
         ::mkdir(ws.at("dst/a.j2l").constData(), 0755);
         return std::pair{ws.path("src/a.j2l"), ws.path("dst/a.j2l")};
     },
     EEXIST},
    {"onto_itself_by_the_same_path",
     [](Workspace& ws) {
         return std::pair{ws.path("src/a.j2l"), ws.path("src/a.j2l")};
     },
     EEXIST},
    {"onto_itself_through_a_doubled_separator",
     [](Workspace& ws) {
         // The two strings differ though the file is one, so comparing the paths as text would not
         // notice.
         return std::pair{ws.root + "/src//a.j2l", ws.path("src/a.j2l")};
     },
     EEXIST},
    {"onto_itself_through_a_hard_link",
     [](Workspace& ws) {
         ::link(ws.at("src/a.j2l").constData(), ws.at("dst/a.j2l").constData());
         // Two names for one inode, and neither is a link that could be resolved to the other.
         return std::pair{ws.path("src/a.j2l"), ws.path("dst/a.j2l")};
     },
     EEXIST},
    {"onto_itself_through_a_symlinked_target",
     [](Workspace& ws) {
         ::symlink(ws.at("src/a.j2l").constData(), ws.at("dst/a.j2l").constData());
         return std::pair{ws.path("src/a.j2l"), ws.path("dst/a.j2l")};
     },
     EEXIST},
    {"onto_itself_through_a_symlinked_source",
     [](Workspace& ws) {
         ::symlink("../src/a.j2l", ws.at("dst/link.j2l").constData());
         // The link's target is relative to dst, so ../src/a.j2l is the very file named as the
         // copy's target.
         return std::pair{ws.path("dst/link.j2l"), ws.path("src/a.j2l")};
     },
     EEXIST},
    {"onto_itself_through_a_symlinked_folder",
     [](Workspace& ws) {
         ::symlink("../src", ws.at("dst/same").constData());
         // Here the file name is no link; the folder before it is, and leads back to src.
         return std::pair{ws.path("src/a.j2l"), ws.path("dst/same/a.j2l")};
     },
     EEXIST},
    {"source_is_a_folder",
     [](Workspace& ws) {
         ::mkdir(ws.at("src/levels").constData(), 0755);
         return std::pair{ws.path("src/levels"), ws.path("dst/levels")};
     },
     EISDIR},
    {"source_is_a_socket",
     [](Workspace& ws) {
         const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
         // Zeroed, and filled to one byte less than its size, so the path always ends in a zero
         // byte.
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         const QByteArray path = ws.at("src/socket");
         std::strncpy(address.sun_path, path.constData(), sizeof address.sun_path - 1);
         // bind creates the socket's entry in the folder, and closing the descriptor does not
         // remove it.
         EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0)
             << std::strerror(errno);
         ::close(fd);
         return std::pair{ws.path("src/socket"), ws.path("dst/socket")};
     },
     EINVAL},
    {"source_is_a_device",
     [](Workspace& ws) {
         // The device can be read without an error, so its type has to be checked for the copy to
         // be refused.
         return std::pair{QString("/dev/null"), ws.path("dst/null")};
     },
     EINVAL},
    {"source_is_missing",
     [](Workspace& ws) {
         return std::pair{ws.path("src/missing.j2l"), ws.path("dst/missing.j2l")};
     },
     ENOENT},
    {"source_is_a_dangling_symlink",
     [](Workspace& ws) {
         ::symlink("nothing-here", ws.at("src/dangling.j2l").constData());
         // The link exists but reaches nothing. The source is followed, so the error is that of a
         // missing file.
         return std::pair{ws.path("src/dangling.j2l"), ws.path("dst/dangling.j2l")};
     },
     ENOENT},
    {"target_folder_is_missing",
     [](Workspace& ws) {
         return std::pair{ws.path("src/a.j2l"), ws.path("nowhere/a.j2l")};
     },
     ENOENT},
    {"target_folder_is_a_file",
     [](Workspace& ws) {
         writeBytes(ws.at("dst/plain"), "keep me");
         // The path leads through a plain file, which the system reports as ENOTDIR and not as a
         // missing folder.
         return std::pair{ws.path("src/a.j2l"), ws.path("dst/plain/a.j2l")};
     },
     ENOTDIR},
    {"target_names_a_folder",
     [](Workspace& ws) {
         // The closing slash leaves no file name, so the target is the folder itself.
         return std::pair{ws.path("src/a.j2l"), ws.path("dst/")};
     },
     EISDIR},
    {"target_has_an_embedded_NUL",
     [](Workspace& ws) {
         // Cut at the NUL, this would be a valid target and the copy would land at dst/a.j2l.
         return std::pair{ws.path("src/a.j2l"), ws.path("dst/a.j2l") + QChar(0) + "x"};
     },
     EINVAL},
    {"source_has_an_embedded_NUL",
     [](Workspace& ws) {
         return std::pair{ws.path("src/a.j2l") + QChar(0) + "x", ws.path("dst/a.j2l")};
     },
     EINVAL},
    {"target_folder_is_read_only",
     [](Workspace& ws) {
         ::chmod(ws.at("dst").constData(), 0555);
         return std::pair{ws.path("src/a.j2l"), ws.path("dst/a.j2l")};
     },
     EACCES, true},
    {"source_is_unreadable",
     [](Workspace& ws) {
         ::chmod(ws.at("src/a.j2l").constData(), 0);
         // Both snapshots record the locked file as unreadable; the test unlocks it before reading
         // its content.
         return std::pair{ws.path("src/a.j2l"), ws.path("dst/a.j2l")};
     },
     EACCES, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, CopyFileFailure, ::testing::ValuesIn(copyFailures),
                         test::RowName());

TEST(CopyFile, FailsOnAFifoSourceWithoutWaitingForAWriter) {
    Workspace ws;
    const QByteArray fifo = ws.at("src/pipe.j2l");
    ASSERT_EQ(::mkfifo(fifo.constData(), 0644), 0) << std::strerror(errno);

    // Opening a FIFO for reading normally blocks until a writer comes, so the copy runs on another
    // thread and the test can give up waiting.
    auto copying = std::async(std::launch::async, [&] {
        return failureOf([&] { fs::copyFile(ws.path("src/pipe.j2l"), ws.path("dst/pipe.j2l")); });
    });
    // After a timeout the copy must still be released, since get() and the destructor of a future
    // from std::async both wait for the thread.
    if (copying.wait_for(std::chrono::seconds(30)) == std::future_status::timeout) {
        ADD_FAILURE() << "copying a FIFO waits for a writer";
        // Be the writer so the copy returns and the test can end.
        const int fd = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        // With O_NONBLOCK the open fails at once if nobody is reading, so this rescue cannot hang
        // in turn.
        if (fd >= 0)
            ::close(fd);
    }
    const auto [code, what] = copying.get();
    EXPECT_EQ(code, EINVAL);
    expectContains(what, "pipe");
    EXPECT_EQ(allEntries(ws.at("dst")), std::set<std::string>{});
}

// Names a shell or a lossy decoding would get wrong: each must be copied and
// deleted as exactly that entry, never as a look-alike.
TEST(CopyFile, AndDeleteActOnExactlyTheNamedFile) {
    for (const test::AwkwardName& name : test::awkwardNames()) {
        SCOPED_TRACE(name.row);
        const QByteArray raw = name.stem + ".j2l";
        Workspace ws;
        const QByteArray src = ws.at("src/") + raw;
        const QByteArray dst = ws.at("dst/") + raw;
        const std::string content = "level named " + raw.toStdString();
        writeBytes(src, content);

        // The look-alike that a lossy decoding (U+FFFD) would name instead.
        const QByteArray lossy = QString::fromUtf8(raw).toUtf8();
        std::set<std::string> decoys;
        // A name in valid UTF-8 comes back unchanged and gets no decoy. A byte such as 0xE9 before
        // ".j2l" is not valid; it becomes the three bytes of U+FFFD, a different name that is
        // planted in both folders.
        if (lossy != raw) {
            writeBytes(ws.at("src/") + lossy, "decoy");
            writeBytes(ws.at("dst/") + lossy, "decoy");
            decoys.insert(lossy.toStdString());
        }

        // The decoy is already in dst, so a copy that decoded lossily would find its target taken
        // and fail.
        ASSERT_NO_THROW(fs::copyFile(pathOf(src), pathOf(dst)));
        std::set<std::string> expected = decoys;
        expected.insert(raw.toStdString());
        EXPECT_EQ(allEntries(ws.at("dst")), expected);
        EXPECT_EQ(fileBytes(dst), content);
        EXPECT_EQ(fs::fileDetails(pathOf(dst)).length, std::int64_t(content.size()));

        // The copy goes by way of the trash and the source for good, so both ways of deleting meet
        // each name.
        ASSERT_NO_THROW(fs::moveToTrash(pathOf(dst)));
        ASSERT_NO_THROW(fs::deleteForGood(pathOf(src)));
        EXPECT_EQ(allEntries(ws.at("dst")), decoys);
        // a.j2l comes with every Workspace and must outlast the deletions.
        std::set<std::string> sourceLeft = decoys;
        sourceLeft.insert("a.j2l");
        EXPECT_EQ(allEntries(ws.at("src")), sourceLeft);
        // The names alone do not prove the decoys untouched, so their content is checked too.
        for (const std::string& decoy : decoys) {
            EXPECT_EQ(fileBytes(ws.at("src/") + QByteArray::fromStdString(decoy)), "decoy");
            EXPECT_EQ(fileBytes(ws.at("dst/") + QByteArray::fromStdString(decoy)), "decoy");
        }
    }
}

TEST(CopyFile, KeepsAThreeGiBSparseFileSparse) {
    struct Piece {
        off_t offset;
        std::string bytes;
    };
    struct Case {
        const char* name;
        std::vector<Piece> pieces;
    };
    const off_t size = off_t(3 * kGiB);
    // "tail" is four bytes at size - 4 and so ends exactly at the end of the file. In the first
    // two rows the file ends in a hole, where a copy that moved only data would come out too
    // short.
    const std::vector<Case> cases = {
        {"all hole", {}},
        {"data at the start, trailing hole", {{0, "head of the level"}}},
        {"data inside and at the end", {{off_t(kGiB) + 12345, "middle"}, {size - 4, "tail"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Workspace ws;
        const QByteArray source = ws.at("src/big.j2l");
        const int fd = ::open(source.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        // The length is set first; the pieces are then written inside it and leave the rest as
        // holes.
        ASSERT_EQ(::ftruncate(fd, size), 0) << std::strerror(errno);
        for (const Piece& p : c.pieces)
            ASSERT_EQ(::pwrite(fd, p.bytes.data(), p.bytes.size(), p.offset),
                      ssize_t(p.bytes.size()));
        ::close(fd);
        struct stat st;
        ASSERT_EQ(::stat(source.constData(), &st), 0);
        // st_blocks counts units of 512 bytes. More than 1 MiB in use for a few bytes of data
        // means that the holes were filled in, and there is nothing to test.
        if (st.st_blocks * 512 > (1 << 20))
            GTEST_SKIP() << "this file system does not keep holes";

        ASSERT_NO_THROW(fs::copyFile(ws.path("src/big.j2l"), ws.path("dst/big.j2l")));

        const QByteArray copy = ws.at("dst/big.j2l");
        EXPECT_EQ(fs::fileDetails(ws.path("dst/big.j2l")).length, std::int64_t(size));
        ASSERT_EQ(::stat(copy.constData(), &st), 0);
        // The bound is loose on purpose: block sizes differ between file systems, but 1 MiB is far
        // below 3 GiB.
        EXPECT_LT(st.st_blocks * 512, 1 << 20) << "the copy filled its holes";
        for (const Piece& p : c.pieces)
            EXPECT_EQ(readAt(copy, p.offset, p.bytes.size()), p.bytes);
        // Offset 2 GiB lies in a hole in all three rows, and a hole reads as zero bytes.
        EXPECT_EQ(readAt(copy, off_t(2 * kGiB), 8), std::string(8, '\0'));
        EXPECT_EQ(allEntries(ws.at("dst")), std::set<std::string>{"big.j2l"});
    }
}

// Kernels and file systems without renameat2's RENAME_NOREPLACE or without
// copy_file_range cannot be had on demand; a seccomp filter on the copying
// thread alone makes the call fail as it would there.
#if defined(__x86_64__)
constexpr unsigned kAuditArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr unsigned kAuditArch = AUDIT_ARCH_AARCH64;
#else
// Stands for an architecture with no filter here; the test using it skips.
constexpr unsigned kAuditArch = 0;
#endif

// Makes the syscall fail with code on the calling thread; with whence set, only
// the calls whose third argument is that value.
bool refuseOnThisThread(long syscallNumber, int code, int whence = -1) {
    // The arguments are 64 bits wide each, so the third starts 16 bytes after the first.
    const auto arg2 = offsetof(seccomp_data, args) + 2 * sizeof(std::uint64_t);
    // The filter checks the architecture before the call number, as numbers mean different calls
    // on different architectures. In each comparison a match jumps over one instruction, the
    // "allow" behind it, and a mismatch falls into it.
    std::vector<sock_filter> program = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kAuditArch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, unsigned(syscallNumber), 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    if (whence >= 0) {
        // Low word of the argument: both architectures above are little-endian.
        program.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, unsigned(arg2)));
        // For lseek with SEEK_DATA, for example, calls with another whence fall into the "allow"
        // below and work as usual.
        program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, unsigned(whence), 1, 0));
        program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    }
    // Reached when all comparisons matched: the call is not carried out and fails with code as its
    // errno.
    program.push_back(
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (unsigned(code) & SECCOMP_RET_DATA)));
    // Holds a pointer into program, which therefore has to live until the system call is done.
    // PR_SET_NO_NEW_PRIVS comes first because an unprivileged thread may not install a filter
    // without it.
    sock_fprog filter{static_cast<unsigned short>(program.size()), program.data()};
    // Without SECCOMP_FILTER_FLAG_TSYNC the filter binds this thread only.
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &filter) == 0;
}

TEST(CopyFile, FallsBackWhereTheFastCallsAreMissing) {
    if (kAuditArch == 0)
        GTEST_SKIP() << "no seccomp filter written for this architecture";
    struct Refusal {
        long syscallNumber;
        int code;
        int whence = -1;
    };
    struct Case {
        const char* name;
        std::vector<Refusal> refusals;
    };
    const Refusal noRenameat2{SYS_renameat2, ENOSYS};
    const Refusal noCopyFileRange{SYS_copy_file_range, ENOSYS};
    // Refuses lseek for SEEK_DATA alone, so that ordinary seeking still works.
    const Refusal noSeekData{SYS_lseek, EINVAL, SEEK_DATA};
    // ENOSYS is the answer of a kernel without the call; EINVAL and EOPNOTSUPP are answers where
    // the call exists but does not serve these files or flags. The last row takes all three aids
    // away at once.
    const Case cases[] = {
        {"renameat2 missing", {noRenameat2}},
        {"RENAME_NOREPLACE unsupported", {{SYS_renameat2, EINVAL}}},
        {"copy_file_range missing", {noCopyFileRange}},
        {"copy_file_range unsupported", {{SYS_copy_file_range, EOPNOTSUPP}}},
        {"copy_file_range refuses the pair", {{SYS_copy_file_range, EINVAL}}},
        {"holes unknown", {noSeekData}},
        {"nothing but read, write and link", {noRenameat2, noCopyFileRange, noSeekData}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Workspace ws;
        // Data, a hole, data: however the copy finds its way, the bytes must agree.
        std::string content = randomBytes(200 * 1024 + 17, 11);
        writeBytes(ws.at("src/a.j2l"), content, 0604);
        {
            const int fd = ::open(ws.at("src/a.j2l").constData(), O_WRONLY | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            // The data ends at byte 204817 and "tail" starts at 1048576, so the stretch between is
            // a hole.
            ASSERT_EQ(::pwrite(fd, "tail", 4, 1 << 20), 4);
            ::close(fd);
            // Builds in memory what the file reads as: the hole becomes zero bytes, and the total
            // is 1048580.
            content.resize(1 << 20, '\0');
            content += "tail";
        }
        const struct timespec times[2] = {{1100000000, 0}, {1300000000, 77}};
        ASSERT_EQ(::utimensat(AT_FDCWD, ws.at("src/a.j2l").constData(), times, 0), 0);
        // A target already in use, for the second copy below.
        writeBytes(ws.at("dst/taken.j2l"), "keep me");

        bool filtered = false;
        std::optional<std::pair<int, std::string>> copied, refused;
        // An installed filter cannot be taken off again, so each row gets a thread of its own and
        // the filters end with it.
        std::thread worker([&] {
            filtered = true;
            // Filters add up, one per refusal. After a first failure the && installs no more.
            for (const Refusal& r : c.refusals)
                filtered = filtered && refuseOnThisThread(r.syscallNumber, r.code, r.whence);
            // Without the filters the copies would use the fast calls and pass without testing the
            // fallback.
            if (!filtered)
                return;
            copied =
                failureOrNothing([&] { fs::copyFile(ws.path("src/a.j2l"), ws.path("dst/a.j2l")); });
            // Giving a finished file its name without RENAME_NOREPLACE must still not replace what
            // is there.
            refused = failureOrNothing(
                [&] { fs::copyFile(ws.path("src/a.j2l"), ws.path("dst/taken.j2l")); });
        });
        // The worker's results are read after the join, so they need no lock.
        worker.join();
        if (!filtered)
            GTEST_SKIP() << "cannot install a seccomp filter here";

        EXPECT_FALSE(copied) << copied->second;
        EXPECT_EQ(fileBytes(ws.at("dst/a.j2l")), content);
        struct stat st;
        ASSERT_EQ(::stat(ws.at("dst/a.j2l").constData(), &st), 0);
        // 0604 gives group and others no write permission, so a usual umask of 022 leaves it as it
        // is.
        EXPECT_EQ(st.st_mode & 07777, 0604u);
        EXPECT_EQ(st.st_mtim.tv_sec, 1300000000);
        EXPECT_EQ(st.st_mtim.tv_nsec, 77);
        // ASSERT, as the next line looks inside the optional.
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->first, EEXIST);
        EXPECT_EQ(fileBytes(ws.at("dst/taken.j2l")), "keep me");
        EXPECT_EQ(allEntries(ws.at("dst")), (std::set<std::string>{"a.j2l", "taken.j2l"}));
    }
}

// Another file system, too small for the big file: the small one crosses
// devices intact, the big one fails with the system's reason and leaves nothing.
TEST(CopyFile, OntoASmallFileSystemCopiesWhatFitsAndFailsCleanlyWhenFull) {
    Workspace ws;
    const QByteArray small = ws.at("small");
    ASSERT_EQ(::mkdir(small.constData(), 0755), 0);
    // Declared after ws, so it is destroyed first. Not every environment allows the mount; the
    // test then skips.
    const test::TmpfsMount mount(small, "size=1m");
    if (!mount.ok())
        GTEST_SKIP() << mount.why();

    const std::string fits = randomBytes(300 * 1024, 5);
    writeBytes(ws.at("src/fits.j2l"), fits, 0640);
    // Source and target are on different devices here, so neither a rename nor a hard link could
    // bring the data across.
    ASSERT_NO_THROW(fs::copyFile(ws.path("src/fits.j2l"), ws.path("small/fits.j2l")));
    EXPECT_EQ(fileBytes(small + "/fits.j2l"), fits);
    ASSERT_NO_THROW(fs::moveToTrash(ws.path("small/fits.j2l")));

    // 4 MiB cannot fit in 1 MiB, so the copy runs out of space after it has begun.
    writeBytes(ws.at("src/big.j2l"), randomBytes(4 << 20, 3));
    const auto [code, what] =
        failureOf([&] { fs::copyFile(ws.path("src/big.j2l"), ws.path("small/big.j2l")); });
    EXPECT_EQ(code, ENOSPC);
    expectContains(what, std::strerror(ENOSPC));
    expectContains(what, "small/big.j2l");
    // Only the trash of the small file system, which took the deleted file.
    EXPECT_EQ(allEntries(small), std::set<std::string>{".Trash-" + std::to_string(::getuid())});
}

// ------------------------------------------------------- the folder read

// A service given the identity of the folder it was shown acts in that
// folder or not at all: swapped for a link to another folder, the call fails
// as a changed folder and the other folder keeps every byte.
struct SwapCase {
    const char* name;
    bool target; // the destination is swapped, not the source folder
    // Gets the identities of both folders as they were before the swap.
    std::function<void(Workspace&, const FolderId& src, const FolderId& dst)> call;
};

class SwappedFolderService : public ::testing::TestWithParam<SwapCase> {};

TEST_P(SwappedFolderService, FailsAsAChangedFolderAndTouchesNothingElsewhere) {
    const SwapCase& c = GetParam();
    Workspace ws;
    ::mkdir(ws.at("other").constData(), 0755);
    writeBytes(ws.at("other/a.j2l"), "another level A\n");
    // Taken while the paths still lead to the real folders; these are what the service is to
    // compare with later.
    const FolderId src = folderIdOf(ws.path("src"));
    const FolderId dst = folderIdOf(ws.path("dst"));
    ASSERT_TRUE(src.known && dst.known);
    const char* swapped = c.target ? "dst" : "src";
    // A rename keeps the folder's identity, so the real folder lives on as "moved" while its old
    // path is free for the link.
    ASSERT_EQ(::rename(ws.at(swapped).constData(), ws.at("moved").constData()), 0);
    // From here the old path leads to "other". It holds an a.j2l too, so in the rows that swap src
    // an unchecked call would find a file and act on it.
    ASSERT_EQ(::symlink(ws.at("other").constData(), ws.at(swapped).constData()), 0);
    // Both snapshots are taken after the swap, so any difference later is the service's doing.
    const auto other = snapshot(ws.at("other"));
    const auto moved = snapshot(ws.at("moved"));

    try {
        c.call(ws, src, dst);
        ADD_FAILURE() << "acted through the swapped folder";
    } catch (const FileError& e) {
        EXPECT_EQ(e.failure(), FileFailure::FolderChanged) << e.what();
        // The error has to name the folder that was swapped, not merely say that one was.
        EXPECT_EQ(e.side(), c.target ? FileSide::Target : FileSide::Source);
    }
    EXPECT_EQ(snapshot(ws.at("other")), other);
    // The real folder is untouched as well: the service does not go after it under its new name.
    EXPECT_EQ(snapshot(ws.at("moved")), moved);
}

// The two copy rows make the same call and differ in which folder was swapped. Details is there
// because even reading from the wrong folder has to fail.
const SwapCase kSwaps[] = {
    {"Details", false,
     [](Workspace& ws, const FolderId& src, const FolderId&) {
         fs::fileDetails(ws.path("src/a.j2l"), src);
     }},
    {"Trash", false,
     [](Workspace& ws, const FolderId& src, const FolderId&) {
         fs::moveToTrash(ws.path("src/a.j2l"), src);
     }},
    {"DeleteForGood", false,
     [](Workspace& ws, const FolderId& src, const FolderId&) {
         fs::deleteForGood(ws.path("src/a.j2l"), src);
     }},
    {"CopyFromIt", false,
     [](Workspace& ws, const FolderId& src, const FolderId& dst) {
         fs::copyFile(ws.path("src/a.j2l"), ws.path("dst/a.j2l"), src, dst);
     }},
    {"CopyIntoIt", true,
     [](Workspace& ws, const FolderId& src, const FolderId& dst) {
         fs::copyFile(ws.path("src/a.j2l"), ws.path("dst/a.j2l"), src, dst);
     }},
};

INSTANTIATE_TEST_SUITE_P(Calls, SwappedFolderService, ::testing::ValuesIn(kSwaps), test::RowName());

} // namespace
