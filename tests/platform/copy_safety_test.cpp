// SPDX-License-Identifier: GPL-3.0-or-later
// A copy gains no privilege, is never left half-done under any name, and is
// refused when its source changes while it is read. Copies that must be
// limited or ended from outside run in a process of their own (the copy
// tool), as the program would be.

#include "platform/system/file_error.h"
#include "platform/system/file_names.h"
#include "platform/system/file_services.h"

#include <QByteArray>
#include <QString>
#include <gtest/gtest.h>

#include "support/copy_steps.h"
#include "support/fixtures.h"
#include "support/fuse_mount.h"
#include "support/printing.h"
#include "support/raw_files.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace lumiver;
namespace fs = lumiver::fileservices;

namespace {

// Puts copies through conditions that can go wrong and checks what is left on disk: special mode
// bits, a cap on file size, ending signals, a source that changes, a reported length of zero and a
// name too long. Copies that need no limit or signal call fs::copyFile in this process. The others
// go through runTool, which forks, executes the copy tool and hands back its wait status and
// output in a ToolRun. Tests work in a Workspace of their own and compare allEntries of the
// destination with what may be there. The umask belongs to the whole process, so Umask puts it
// back when its scope ends.
bool runningAsRoot() { return ::geteuid() == 0; }

// Makes a file of exactly size bytes with exactly the given mode. A failing ASSERT returns from
// this helper and not from the test that called it.
void writeFile(const QByteArray& path, std::size_t size, mode_t mode = 0644) {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0) << path.constData() << ": " << std::strerror(errno);
    std::string block(64 * 1024, '\0');
    // 13 times an even index is a multiple of 26 and 13 times an odd one leaves 13, so the block
    // reads "anan...": index 0 gives 'a', 1 gives 'n', 2 gives 'a' again.
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = char('a' + (i * 13) % 26);
    std::size_t left = size;
    // The last piece may be shorter: 5000 bytes take one write, 8 MiB take 128 full blocks, and
    // size 0 skips the loop and leaves an empty file.
    while (left > 0) {
        const std::size_t n = std::min(left, block.size());
        ASSERT_EQ(::write(fd, block.data(), n), ssize_t(n));
        left -= n;
    }
    // Set after the writes, since writing can clear the set-user-ID bit, and by fchmod, which the
    // umask does not narrow as it does the mode given to open.
    ASSERT_EQ(::fchmod(fd, mode), 0);
    ASSERT_EQ(::close(fd), 0);
}

// An unreadable file gives a marker text in place of an exception, so a comparison with real
// content fails with a readable message.
std::string contentsOf(const QByteArray& path) {
    return test::fileBytes(path).value_or("<cannot open>");
}

using test::allEntries;

// A source folder and a destination folder in a fresh temporary folder.
struct Workspace {
    // Must stay the first member: root is built from it, and src and dst from root, in the order
    // of declaration.
    test::TempDir dir;
    QByteArray root = encodeName(dir.path());
    QByteArray src = root + "/src";
    QByteArray dst = root + "/dst";
    Workspace() {
        // EXPECT, because the ASSERT macros return from the function and cannot be used in a
        // constructor.
        EXPECT_EQ(::mkdir(src.constData(), 0755), 0);
        EXPECT_EQ(::mkdir(dst.constData(), 0755), 0);
    }
};

// The umask for the length of one scope.
class Umask {
public:
    // umask() both sets the new mask and returns the old one, so one call is enough to save what
    // the destructor restores.
    explicit Umask(mode_t mask) : previous_(::umask(mask)) {}
    ~Umask() { ::umask(previous_); }
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

private:
    mode_t previous_;
};

// ------------------------------------------------------------ permissions

struct ModeCase {
    const char* name;
    mode_t source;
    mode_t umask;
    mode_t copy;
};

using test::PrintTo;

class CopyMode : public ::testing::TestWithParam<ModeCase> {};

// Run as root too (the tests do): even then a set-user-ID source gives a
// plain copy.
TEST_P(CopyMode, IsThePermissionBitsAsTheUmaskAllowsAndTheTimeIsKept) {
    const ModeCase& c = GetParam();
    Workspace ws;
    writeFile(ws.src + "/a.j2l", 5000, c.source);
    // The first time is the access time, the second the modification time. The odd nanoseconds
    // would be lost by a copy that kept whole seconds.
    const struct timespec times[2] = {{1100000000, 0}, {1600000000, 123456789}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (ws.src + "/a.j2l").constData(), times, 0), 0);
    {
        // The mask covers the copy alone; the source was made before it, and the checks run after
        // it is lifted.
        const Umask mask(c.umask);
        ASSERT_NO_THROW(fs::copyFile(decodeName(ws.src + "/a.j2l"), decodeName(ws.dst + "/a.j2l")));
    }
    struct stat st {};
    ASSERT_EQ(::stat((ws.dst + "/a.j2l").constData(), &st), 0);
    // The mask 07777 takes in the set-user-ID, set-group-ID and sticky bits, so one of them
    // surviving the copy fails here.
    EXPECT_EQ(st.st_mode & 07777, c.copy) << std::oct << (st.st_mode & 07777);
    EXPECT_EQ(st.st_mtim.tv_sec, 1600000000);
    EXPECT_EQ(st.st_mtim.tv_nsec, 123456789);
    EXPECT_EQ(contentsOf(ws.dst + "/a.j2l"), contentsOf(ws.src + "/a.j2l"));
}

// The expected mode is source & 0777 & ~umask: 04755 under 022 gives 0755, and 0666 under 077
// gives 0600.
const ModeCase kModes[] = {
    {"SetUserIdSource", 04755, 022, 0755}, {"SetGroupIdAndStickySource", 03775, 002, 0775},
    {"AllSpecialBits", 07777, 0, 0777},    {"UmaskOf077OnA0666Source", 0666, 077, 0600},
    {"ReadOnlySource", 0444, 022, 0444},
};

INSTANTIATE_TEST_SUITE_P(Sources, CopyMode, ::testing::ValuesIn(kModes), test::RowName());

// ------------------------------------------------------ the copy tool

// Runs the copy tool in a child process. `limit` caps the size of files it
// may write; with `stop` it halts inside the copy and `whileStopped` runs.
struct ToolRun {
    // The raw value from waitpid, to be read with WIFEXITED, WIFSIGNALED and their kin, not
    // compared as an exit code.
    int status = -1;
    std::string output;
    std::string errors;
};

// Reads until end of file, which a pipe reports once all its write ends are closed. An interrupted
// read is tried again; another error ends the loop and returns what came so far.
std::string readAll(int fd) {
    std::string out;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) {
        if (n > 0)
            out.append(buffer, std::size_t(n));
    }
    return out;
}

// Forks, points the child's standard output and error at two pipes and executes the tool; the
// parent collects both streams and then reaps the child. whileStopped runs in the parent, so it
// may use the test's variables and assertions.
ToolRun runTool(const QByteArray& source, const QByteArray& target, std::optional<rlim_t> limit,
                const std::function<void(pid_t)>& whileStopped = {}) {
    int out[2], err[2];
    // With O_CLOEXEC the original pipe ends close at exec, while the duplicates made by dup2 on 1
    // and 2 do not carry the flag and stay open for the tool.
    EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
    EXPECT_EQ(::pipe2(err, O_CLOEXEC), 0);
    const bool stop = bool(whileStopped);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Only async-signal-safe calls until exec.
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        // A resource limit survives exec, so it can be set here before the tool starts. Soft and
        // hard limit are both lowered.
        if (limit) {
            const struct rlimit rl { *limit, *limit };
            ::setrlimit(RLIMIT_FSIZE, &rl);
        }
        // With stop the list is tool, option, source, target, null; without it tool, source,
        // target, null, null. execv reads up to the first null, so the spare one does no harm.
        const char* args[] = {LUMIVER_COPY_TOOL, stop ? "--stop-in-copy" : source.constData(),
                              stop ? source.constData() : target.constData(),
                              stop ? target.constData() : nullptr, nullptr};
        ::execv(LUMIVER_COPY_TOOL, const_cast<char**>(args));
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    // The parent's write ends are closed by now. Were they open, the reads below would never see
    // the end of the data, even after the child had gone.
    ToolRun run;
    if (stop) {
        // The tool says so once it is inside the copy; it then waits.
        char line[8] = {};
        // Counts the bytes of the first line. sizeof "copying" is 8, seven letters and the closing
        // zero, so the loop cannot run past line[8]. Reading one byte at a time leaves what
        // follows the newline to readAll.
        std::size_t got = 0;
        while (got < sizeof "copying" && ::read(out[0], line + got, 1) == 1 && line[got] != '\n')
            ++got;
        run.output = std::string(line, got);
        // The callback is expected to end the tool: readAll below waits until the child has closed
        // its output. A tool that said something else is killed for the same reason.
        if (run.output == "copying")
            whileStopped(pid);
        else
            ::kill(pid, SIGKILL);
    }
    // Reading comes before waitpid, since a child that fills a pipe nobody reads would block and
    // never end.
    run.output += readAll(out[0]);
    run.errors = readAll(err[0]);
    ::close(out[0]);
    ::close(err[0]);
    // Once this returns, the child is reaped and its clean-up is over, so callers may inspect the
    // folder straight away.
    while (::waitpid(pid, &run.status, 0) < 0 && errno == EINTR) {
    }
    return run;
}

TEST(CopyTool, ASizeLimitIsAFailedCopyWithTheReasonAndLeavesNothing) {
    Workspace ws;
    writeFile(ws.src + "/big.j2l", 1 << 20);
    // The source is 1 MiB and the cap 64 KiB, so the limit is met in the middle of the data.
    const ToolRun run = runTool(ws.src + "/big.j2l", ws.dst + "/big.j2l", rlim_t(64 * 1024));
    // Writing past RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process. A normal exit
    // shows that the tool got the error EFBIG instead and could report it.
    ASSERT_TRUE(WIFEXITED(run.status)) << "the size limit ended the program, status " << run.status;
    // 1 and not 127, which the child in runTool returns when the tool could not be executed.
    EXPECT_EQ(WEXITSTATUS(run.status), 1) << run.errors;
    EXPECT_NE(run.errors.find(std::strerror(EFBIG)), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("big.j2l"), std::string::npos) << run.errors;
    EXPECT_EQ(allEntries(ws.dst), std::set<std::string>{});
}

// A loop-mounted FAT image: a file system without unnamed files, where the
// copy falls back to a named temporary. Needs root and mkfs.vfat.
class FatMount {
public:
    // Stops at the first obstacle, with its reason in why_ and mounted_ still false, so that a
    // test can skip with that text.
    explicit FatMount(const QByteArray& root) : image_(root + "/fat.img"), where_(root + "/fat") {
        const char* tools[] = {"/usr/sbin/mkfs.vfat", "/sbin/mkfs.vfat", "/usr/bin/mkfs.vfat"};
        const char* mkfs = nullptr;
        // The loop does not break, so the last usable path in the list wins; none leaves mkfs
        // null.
        for (const char* t : tools) {
            if (::access(t, X_OK) == 0)
                mkfs = t;
        }
        if (!runningAsRoot()) {
            why_ = "mounting a FAT image needs root";
            return;
        }
        if (!mkfs) {
            why_ = "mkfs.vfat (package dosfstools) is not installed, so the named temporary "
                   "used where a file system has no unnamed files is not tested here";
            return;
        }
        ::mkdir(where_.constData(), 0755);
        // truncate sets the length without writing 32 MiB. The paths stand in single quotes, so
        // root may hold spaces but no single quote.
        const std::string make = std::string("truncate -s 32M '") + image_.constData() + "' && " +
                                 mkfs + " '" + image_.constData() + "' >/dev/null 2>&1";
        const std::string mount = std::string("mount -o loop '") + image_.constData() + "' '" +
                                  where_.constData() + "' >/dev/null 2>&1";
        if (std::system(make.c_str()) != 0) {
            why_ = "cannot make a FAT image";
            return;
        }
        if (std::system(mount.c_str()) != 0) {
            why_ = "cannot loop-mount a FAT image here (no loop device, or a kernel without "
                   "vfat), so the named temporary used where a file system has no unnamed "
                   "files is not tested here";
            return;
        }
        // Set after the mount has succeeded and nowhere else, so the destructor detaches nothing
        // that this object did not mount.
        mounted_ = true;
    }
    ~FatMount() {
        if (mounted_)
            ::umount2(where_.constData(), MNT_DETACH);
    }
    // A copy would detach the same mount point a second time.
    FatMount(const FatMount&) = delete;
    FatMount& operator=(const FatMount&) = delete;
    bool ok() const { return mounted_; }
    const std::string& why() const { return why_; }
    const QByteArray& where() const { return where_; }

private:
    QByteArray image_, where_;
    bool mounted_ = false;
    std::string why_;
};

// Takes a mount away at the end of a scope.
struct Unmount {
    QByteArray where;
    ~Unmount() { ::umount2(where.constData(), MNT_DETACH); }
};

// Where the copy is written. For Fat and Fuse the test expects a named temporary during the copy,
// for the other two none.
enum class Place { TempFolder, Tmpfs, Fat, Fuse };

struct SignalCase {
    const char* name;
    int signal;
    Place place;
};

class EndedCopy : public ::testing::TestWithParam<SignalCase> {};

TEST_P(EndedCopy, LeavesNothingInTheDestinationAndEndsByTheSignal) {
    const SignalCase& c = GetParam();
    Workspace ws;
    writeFile(ws.src + "/big.j2l", 8 << 20);
    // The folder the copy goes to: the workspace's own unless a branch below points it at a mount.
    QByteArray dst = ws.dst;
    std::optional<Unmount> tmpfs;
    // Held outside the branches so that the mount lasts until the checks are done, and declared
    // after ws so that it is taken down before the workspace goes.
    std::optional<FatMount> fat;
    std::optional<test::FuseMount> fuse;
    if (c.place == Place::Tmpfs) {
        if (!runningAsRoot())
            GTEST_SKIP() << "mounting a tmpfs needs root";
        ASSERT_EQ(::mount("tmpfs", dst.constData(), "tmpfs", 0, "size=64m"), 0)
            << std::strerror(errno);
        tmpfs.emplace(Unmount{dst});
    } else if (c.place == Place::Fat) {
        fat.emplace(ws.root);
        if (!fat->ok())
            GTEST_SKIP() << fat->why();
        dst = fat->where();
    } else if (c.place == Place::Fuse) {
        dst = ws.root + "/fuse";
        ASSERT_EQ(::mkdir(dst.constData(), 0755), 0);
        fuse.emplace(ws.dst, dst);
        if (!fuse->ok())
            GTEST_SKIP() << fuse->why();
    }

    bool temporarySeen = false;
    const ToolRun run =
        runTool(ws.src + "/big.j2l", dst + "/big.j2l", std::nullopt, [&](pid_t pid) {
            // Inside the copy: no entry under the target's name yet.
            const std::set<std::string> now = allEntries(dst);
            EXPECT_EQ(now.count("big.j2l"), 0u);
            // The target's name was ruled out just above, so any entry found here is the copy's
            // temporary.
            temporarySeen = !now.empty();
            ::kill(pid, c.signal);
        });

    // The process must die by the signal itself. A handler that cleaned up and then called exit
    // would fail here.
    ASSERT_TRUE(WIFSIGNALED(run.status))
        << "status " << run.status << ": " << run.output << run.errors;
    EXPECT_EQ(WTERMSIG(run.status), c.signal);
    EXPECT_EQ(allEntries(dst), std::set<std::string>{}) << "the ended copy left something behind";
    // Proves that the case took the path it was written for: without a temporary on Fat or Fuse,
    // an empty folder afterwards would say nothing about clean-up.
    if (c.place == Place::Fat || c.place == Place::Fuse) {
        EXPECT_TRUE(temporarySeen) << "this file system was expected to need a named temporary";
    } else {
        EXPECT_FALSE(temporarySeen) << "the copy in progress was visible in the folder";
    }
}

// TERM, INT and HUP are each tried in the plain folder, on Fat and on Fuse, as each signal needs
// its own handling.
const SignalCase kSignals[] = {
    {"TermInTempFolder", SIGTERM, Place::TempFolder},
    {"IntInTempFolder", SIGINT, Place::TempFolder},
    {"HupInTempFolder", SIGHUP, Place::TempFolder},
    {"TermOnTmpfs", SIGTERM, Place::Tmpfs},
    {"TermOnFat", SIGTERM, Place::Fat},
    {"IntOnFat", SIGINT, Place::Fat},
    {"HupOnFat", SIGHUP, Place::Fat},
    {"TermOnFuse", SIGTERM, Place::Fuse},
    {"IntOnFuse", SIGINT, Place::Fuse},
    {"HupOnFuse", SIGHUP, Place::Fuse},
};

INSTANTIATE_TEST_SUITE_P(Signals, EndedCopy, ::testing::ValuesIn(kSignals), test::RowName());

// A copy killed outright (SIGKILL runs no clean-up) on a file system without
// unnamed files leaves its named temporary; the next copy into that folder
// removes it, and only what a killed copy of this boot left that is the
// user's: a temporary of a process that lives, of another boot or of
// another user stays, as does any other hidden file.
TEST(CopyTool, TheNextCopyRemovesWhatAKilledCopyLeftAndNothingElse) {
    Workspace ws;
    writeFile(ws.src + "/big.j2l", 8 << 20);
    writeFile(ws.src + "/next.j2l", 3000);
    const QByteArray seen = ws.root + "/fuse";
    ASSERT_EQ(::mkdir(seen.constData(), 0755), 0);
    // Copies are made through the mount at seen, while the test lists and plants files in ws.dst,
    // the folder behind it.
    test::FuseMount fuse(ws.dst, seen);
    if (!fuse.ok())
        GTEST_SKIP() << fuse.why();
    std::string boot = contentsOf("/proc/sys/kernel/random/boot_id");
    // 36 characters and a newline make 37; the newline is dropped because the id becomes part of a
    // file name.
    ASSERT_EQ(boot.size(), 37u) << "no boot id here";
    boot.pop_back();

    pid_t killed = 0;
    const ToolRun run =
        runTool(ws.src + "/big.j2l", seen + "/big.j2l", std::nullopt, [&](pid_t pid) {
            killed = pid;
            ::kill(pid, SIGKILL);
        });
    ASSERT_TRUE(WIFSIGNALED(run.status)) << run.output << run.errors;
    const std::set<std::string> left = allEntries(ws.dst);
    // Exactly one entry, or the second copy would have nothing to remove and the test would prove
    // nothing.
    ASSERT_EQ(left.size(), 1u) << "no temporary was left to clean up";
    const std::string temporary = *left.begin();
    // The temporary's name is this stem, holding boot id and process id, and then six more
    // characters, as the two checks below confirm.
    const std::string stem = ".lumiver-copy." + boot + "." + std::to_string(killed) + ".";
    EXPECT_EQ(temporary.substr(0, stem.size()), stem) << temporary;
    EXPECT_EQ(temporary.size(), stem.size() + 6) << temporary;

    // The killed copy's process is gone; this test's own lives.
    const std::string gone = std::to_string(killed);
    const std::string alive = std::to_string(::getpid());
    const std::string otherBoot = "00000000-0000-4000-8000-000000000000";
    // The first four names miss being removable by one thing each: a living process, another boot,
    // another owner (set below) and an ending of seven characters in place of six. The last two
    // lack the stem.
    const std::set<std::string> kept = {
        ".lumiver-copy." + boot + "." + alive + ".Living",
        ".lumiver-copy." + otherBoot + "." + gone + ".OtherB",
        ".lumiver-copy." + boot + "." + gone + ".Theirs",
        ".lumiver-copy." + boot + "." + gone + ".toolong",
        ".lumiver-" + std::string("aB3dE6"),
        ".hidden.j2l",
    };
    for (const std::string& name : kept)
        writeFile(ws.dst + "/" + QByteArray::fromStdString(name), 10);
    const QByteArray theirs =
        ws.dst + "/" + QByteArray::fromStdString(".lumiver-copy." + boot + "." + gone + ".Theirs");
    // Giving a file to another user needs privilege, so this line fails for an ordinary user.
    ASSERT_EQ(::chown(theirs.constData(), 65534, 65534), 0);

    const ToolRun next = runTool(ws.src + "/next.j2l", seen + "/next.j2l", std::nullopt);

    ASSERT_TRUE(WIFEXITED(next.status) && WEXITSTATUS(next.status) == 0) << next.errors;
    // The killed copy's temporary is not in this set, so equality shows both that it was removed
    // and that the rest stayed.
    std::set<std::string> expected = kept;
    expected.insert("next.j2l");
    EXPECT_EQ(allEntries(ws.dst), expected);
    EXPECT_EQ(contentsOf(ws.dst + "/next.j2l"), contentsOf(ws.src + "/next.j2l"));
}

// ------------------------------------------------- a source that changes

struct ChangeCase {
    const char* name;
    // Done to the source once, inside the copy.
    void (*change)(const QByteArray& source);
};

class ChangingSource : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(ChangingSource, FailsSayingSoAndLeavesNothing) {
    const ChangeCase& c = GetParam();
    Workspace ws;
    const QByteArray source = ws.src + "/level.j2l";
    writeFile(source, 4 << 20);
    bool changed = false;
    // Called from inside the copy, perhaps more than once; the flag keeps the change to the first
    // call.
    const test::CopyChunkStep step([&](std::int64_t) {
        if (!changed)
            c.change(source);
        changed = true;
    });

    // Holds a copy of the error, since the caught one ends with its handler.
    std::optional<FileError> failure;
    try {
        fs::copyFile(decodeName(source), decodeName(ws.dst + "/level.j2l"));
    } catch (const FileError& e) {
        failure.emplace(e);
    }

    // Guards against a copy that never reached the step, where the source would not have changed
    // at all.
    EXPECT_TRUE(changed);
    ASSERT_TRUE(failure) << "a copy of a changing source was reported as done";
    EXPECT_EQ(failure->reason(), "The source changed while it was copied");
    EXPECT_NE(std::string(failure->what()).find("level.j2l"), std::string::npos);
    EXPECT_EQ(allEntries(ws.dst), std::set<std::string>{});
}

void appendTo(const QByteArray& path, const char* text) {
    const int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, text, std::strlen(text)), ssize_t(std::strlen(text)));
    ::close(fd);
}

// The source is 4 MiB. Two rows shorten it, one adds 15 bytes, and the last keeps the length. The
// changes are plain function pointers, so these lambdas cannot capture anything.
const ChangeCase kChanges[] = {
    {"TruncatedToHalf",
     [](const QByteArray& p) { ASSERT_EQ(::truncate(p.constData(), 2 << 20), 0); }},
    {"TruncatedToNothing", [](const QByteArray& p) { ASSERT_EQ(::truncate(p.constData(), 0), 0); }},
    {"Appended", [](const QByteArray& p) { appendTo(p, "more level data"); }},
    {"RewrittenInPlace",
     [](const QByteArray& p) {
         const int fd = ::open(p.constData(), O_WRONLY | O_CLOEXEC);
         ASSERT_GE(fd, 0);
         // Opened without O_TRUNC, so three bytes at offset 100 are replaced and the length stays.
         ASSERT_EQ(::pwrite(fd, "XYZ", 3, 100), 3);
         // The same length; only the time tells.
         const struct timespec later[2] = {{0, UTIME_OMIT}, {2000000000, 0}};
         // The time is set outright because the write's own time might fall in the same clock step
         // as the file's creation.
         ASSERT_EQ(::futimens(fd, later), 0);
         ::close(fd);
     }},
};

INSTANTIATE_TEST_SUITE_P(Changes, ChangingSource, ::testing::ValuesIn(kChanges), test::RowName());

// A file that reports no length but has data (a link into /proc): the copy
// holds all of it.
TEST(CopyFile, ReadsToTheEndOfTheDataNotToTheReportedLength) {
    Workspace ws;
    struct stat st {};
    ASSERT_EQ(::stat("/proc/version", &st), 0);
    // The precondition of the case: a copy that trusted st_size would stop at once and yield an
    // empty file.
    ASSERT_EQ(st.st_size, 0) << "/proc/version reports a length here; the case needs none";
    const std::string expected = contentsOf("/proc/version");
    ASSERT_FALSE(expected.empty());
    ASSERT_EQ(::symlink("/proc/version", (ws.src + "/version.j2l").constData()), 0);

    ASSERT_NO_THROW(
        fs::copyFile(decodeName(ws.src + "/version.j2l"), decodeName(ws.dst + "/version.j2l")));

    EXPECT_EQ(contentsOf(ws.dst + "/version.j2l"), expected);
    struct stat copy {};
    // lstat, so that a copy made as another link to /proc would be seen as a link and fail the
    // next check.
    ASSERT_EQ(::lstat((ws.dst + "/version.j2l").constData(), &copy), 0);
    EXPECT_TRUE(S_ISREG(copy.st_mode));
}

// A name the file system cannot hold: the reason, and nothing made.
TEST(CopyFile, ANameTooLongFailsWithTheReason) {
    Workspace ws;
    writeFile(ws.src + "/a.j2l", 10);
    // Common Linux file systems allow 255 bytes in a name; 300 is beyond that.
    const QByteArray longName(300, 'n');
    try {
        fs::copyFile(decodeName(ws.src + "/a.j2l"), decodeName(ws.dst + "/" + longName));
        ADD_FAILURE() << "copied under a name too long";
    } catch (const FileError& e) {
        EXPECT_EQ(e.reason(), std::strerror(ENAMETOOLONG));
        EXPECT_EQ(e.failure(), FileFailure::Other);
    }
    EXPECT_EQ(allEntries(ws.dst), std::set<std::string>{});
}

} // namespace
