// SPDX-License-Identifier: GPL-3.0-or-later
// The drive and directory lists of both panels together: the chain of
// folders starts at the drive's root, a folder on another volume moves the
// drive list with it, a volume taken away from its fixed mount point fails
// with the drive message, and the drives are read once per look at them.

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <optional>

#include "platform/system/file_names.h"
#include "support/fixtures.h"
#include "support/list_contents.h"
#include "support/printing.h"
#include "support/user_input.h"
#include "windows/form1.h"

#ifndef _WIN32
#include "support/tmpfs.h"
#endif

namespace lumiver {
namespace {

using test::GameFolder;

QString nameOf(const QString& path) { return QDir(path).dirName(); }

// One panel's drive list, directory list and directory text.
struct Pane {
    const char* name;
    DriveListBox Form1::*drive;
    DirListBox Form1::*dir;
    TextBox Form1::*text;
    bool onCopyMenu;
};

using test::PrintTo;

const Pane kPanes[] = {
    {"Source", &Form1::Drive1, &Form1::Dir1, &Form1::Text4, false},
    {"Destination", &Form1::Drive2, &Form1::Dir2, &Form1::Text1, true},
};

// A drive holding the game folder, the program's current directory, and a
// second drive mounted on a folder inside it, as a stick on /mnt/stick.
class NestedDrivesTest : public ::testing::TestWithParam<Pane> {
protected:
    void SetUp() override {
        disk.addFolder("game");
        disk.addFolder("game/levels");
        disk.addFile("game/castle.j2l", 10);
        disk.addFolder("mnt");
        disk.addFolder("mnt/stick");
        disk.addFolder("mnt/stick/songs");
        disk.addFile("mnt/stick/far.j2l", 10);
        disk.addFile("mnt/stick/tune.xm", 10);
        table.entries = {Volume{disk.path(), {}, true}, Volume{stick(), "STICK", true}};
        test::enterFolder(disk.nativePath() + "/game");
    }
    QString stick() const { return test::platformPath(disk.path() + "/mnt/stick"); }
    QString game() const { return test::platformPath(disk.path() + "/game"); }

    Form1& show() {
        Form1& form = test::showForm1();
        if (GetParam().onCopyMenu)
            test::chooseMenu(form, "Copy Menu");
        return form;
    }

    GameFolder disk;
    test::TestVolumeTable table;
    test::RecordingServices recorder;
};

TEST_P(NestedDrivesTest, ChainStartsAtTheDriveRoot) {
    Form1& form = show();
    DirListBox& dir = form.*GetParam().dir;
    EXPECT_EQ(test::shownRows(dir), QStringList({nameOf(disk.path()), "game", "levels"}));
    test::openEntry(dir, "levels");
    EXPECT_EQ(test::shownRows(dir), QStringList({nameOf(disk.path()), "game", "levels"}));
    test::openEntry(dir, nameOf(disk.path()));
    EXPECT_EQ(dir.path(), disk.path());
    EXPECT_EQ(test::shownRows(dir), QStringList({nameOf(disk.path()), "game", "mnt"}));
    EXPECT_TRUE(recorder.messages.isEmpty());
}

TEST_P(NestedDrivesTest, OpeningAMountPointMovesTheDriveListAndEveryDriveCanBePickedAgain) {
    const Pane& pane = GetParam();
    Form1& form = show();
    DriveListBox& drive = form.*pane.drive;
    DirListBox& dir = form.*pane.dir;
    const QString stickText = stick() + " [STICK]";
    test::openEntry(dir, nameOf(disk.path()));
    test::openEntry(dir, "mnt");
    ASSERT_EQ(drive.drive(), disk.path());

    test::openEntry(dir, "stick");
    EXPECT_EQ(dir.path(), stick());
    EXPECT_EQ(drive.drive(), stickText);
    EXPECT_EQ(test::shownRows(dir), QStringList({"stick", "songs"}));
    EXPECT_EQ((form.*pane.text).text(), stick() + kSeparator);
    if (!pane.onCopyMenu) {
        EXPECT_EQ(form.LevelCount.caption(), "1");
        EXPECT_EQ(form.MusicCount.caption(), "1");
    }

    // The drive the list came from is another drive now: picking it moves
    // the list to its current directory.
    test::pickDrive(drive, disk.path());
    EXPECT_EQ(dir.path(), game());
    EXPECT_EQ(drive.drive(), disk.path());
    EXPECT_EQ(test::shownRows(dir).front(), nameOf(disk.path()));
    EXPECT_EQ((form.*pane.text).text(), game() + kSeparator);

    test::pickDrive(drive, stickText);
    EXPECT_EQ(dir.path(), stick());
    EXPECT_EQ(test::shownRows(dir).front(), "stick");
    EXPECT_TRUE(recorder.messages.isEmpty()) << recorder.messages.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Panes, NestedDrivesTest, ::testing::ValuesIn(kPanes), test::RowName());

// How often the drives are read: once for the window's four lists, once for
// each look at one drive, once for each refresh.
TEST(DriveReads, OnceForTheWindowAndOnceForEachCheckAndRefresh) {
    GameFolder home, other, empty;
    home.addFolder("sub");
    test::TestVolumeTable table;
    table.entries = {Volume{home.path(), {}, true}, Volume{other.path(), "OTHER", true},
                     Volume{empty.path(), "EMPTY", false}};
    test::enterFolder(home.nativePath());
    test::RecordingServices recorder;

    Form1& form = test::showForm1();
    EXPECT_EQ(table.reads, 1) << "two drive lists and two directory lists";
    test::chooseMenu(form, "Copy Menu");
    test::openEntry(form.Dir1, "sub");
    EXPECT_EQ(table.reads, 1) << "showing the other panel and opening a folder of the same drive";

    test::pickDrive(form.Drive1, other.path() + " [OTHER]");
    ASSERT_EQ(form.Dir1.path(), other.path());
    EXPECT_EQ(table.reads, 2) << "the look at the drive picked";

    test::pickDrive(form.Drive2, empty.path() + " [EMPTY]");
    EXPECT_EQ(recorder.messages.size(), 2);
    EXPECT_EQ(table.reads, 5) << "the look, the refresh and the look of the one retry";
}

// strace and tmpfs mounts are Linux's: the cases below run there alone.
#ifndef _WIN32

// The real program's drives come from one read of the system's mount table,
// however many volumes and lists there are. Counted with strace.
TEST(PosixDriveReads, TheRealProgramReadsTheMountTableOnceForItsWindow) {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the snapshot tool's fonts are read on a thread ThreadSanitizer cannot follow "
                    "into fontconfig; the count is the same in every build";
#endif
    const QString strace = QStandardPaths::findExecutable("strace");
    if (strace.isEmpty())
        GTEST_SKIP() << "strace is not installed (tools/dev installs it)";
    test::TempDir work;
    const QString log = work.path() + "/calls";
    QProcess run;
    run.setProcessChannelMode(QProcess::MergedChannels);
    // LeakSanitizer cannot look for leaks in a traced program; the count
    // does not need it.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":detect_leaks=0");
    run.setProcessEnvironment(env);
    run.start(strace, {"-f", "-qq", "-e", "trace=open,openat", "-o", log, LUMIVER_SNAPSHOT,
                       work.path() + "/pictures", "--at", work.path() + "/game"});
    ASSERT_TRUE(run.waitForFinished(60000)) << "the snapshot tool did not finish";
    const QByteArray said = run.readAll();
    if (said.contains("strace: ") && (said.contains("PTRACE") || said.contains("ptrace(")))
        GTEST_SKIP() << "strace cannot trace here: " << said.toStdString();
    ASSERT_EQ(run.exitCode(), 0) << said.toStdString();
    QFile calls(log);
    ASSERT_TRUE(calls.open(QIODevice::ReadOnly));
    int tableReads = 0;
    for (const QByteArray& line : calls.readAll().split('\n'))
        tableReads += line.contains("\"/proc/self/mountinfo\"") ? 1 : 0;
    EXPECT_EQ(tableReads, 1);
}

// ---- Real volumes (a tmpfs, mounted as root; Linux) ---------------------------

QString driveMessage(const QString& drive) {
    return "Make sure your '" + drive + "' isn't empty, smart one.";
}

bool listsDrive(DriveListBox& drive, const QString& text) {
    return static_cast<QComboBox*>(drive.widget())->findText(text, Qt::MatchExactly) >= 0;
}

// A game folder with a fixed mount point in it, as /mnt/stick, and a tmpfs
// that can be mounted there and taken away again, leaving the folder.
class PosixRealVolumeTest : public ::testing::Test {
protected:
    void SetUp() override {
        home.addFile("castle.j2l", 10);
        home.addFolder("stick");
        test::enterFolder(home.nativePath());
        if (!test::runningAsRoot())
            GTEST_SKIP() << "mounting a tmpfs needs root";
        ASSERT_TRUE(mount());
    }
    QString stick() const { return home.path() + "/stick"; }

    // Mounts the stick with one level and one music file on it.
    bool mount() {
        volume.emplace(home.nativePath() + "/stick", "size=64k");
        if (!volume->ok()) {
            ADD_FAILURE() << volume->why();
            return false;
        }
        home.addFile("stick/one.j2l", 10);
        home.addFile("stick/two.xm", 10);
        return true;
    }
    bool unmount() {
        if (!volume->unmount()) {
            ADD_FAILURE() << volume->why();
            return false;
        }
        return QDir(stick()).exists() && QDir(stick()).isEmpty();
    }

    GameFolder home;
    std::optional<test::TmpfsMount> volume;
    test::RecordingServices recorder;
};

struct UnmountedCase {
    const char* name;
    bool mountedAgainBeforeOk;
};

class PosixUnmountedVolumeTest : public PosixRealVolumeTest,
                                 public ::testing::WithParamInterface<UnmountedCase> {};

TEST_P(PosixUnmountedVolumeTest, WithItsFolderLeftFailsWithTheDriveMessage_RootOnly) {
    const UnmountedCase& c = GetParam();
    Form1& form = test::showForm1();
    const QString startDrive = form.Drive1.drive();
    ASSERT_TRUE(listsDrive(form.Drive1, stick()));
    test::selectFile(form.Level, "castle.j2l");
    ASSERT_TRUE(unmount());

    int shown = 0;
    recorder.whileShown = [&] {
        // The message is up: the lists still show the folder they showed.
        EXPECT_EQ(form.Dir1.path(), home.path());
        EXPECT_EQ(form.Text4.text(), home.path() + "/");
        EXPECT_EQ(form.LevelCount.caption(), "1");
        if (shown++ == 0 && c.mountedAgainBeforeOk) {
            ASSERT_TRUE(mount());
        }
    };
    test::pickDrive(form.Drive1, stick());

    if (c.mountedAgainBeforeOk) {
        EXPECT_EQ(recorder.messages, QStringList({driveMessage(stick())}));
        EXPECT_EQ(form.Dir1.path(), stick());
        EXPECT_EQ(form.Drive1.drive(), stick());
        EXPECT_EQ(form.Text4.text(), stick() + "/");
        EXPECT_EQ(form.LevelCount.caption(), "1");
        EXPECT_EQ(form.MusicCount.caption(), "1");
        EXPECT_EQ(form.LevelName.text(), "");
        // And back.
        test::pickDrive(form.Drive1, startDrive);
        EXPECT_EQ(form.Dir1.path(), home.path());
    } else {
        // The retry failed too: the drive list is back on the folder's drive.
        const QString message = driveMessage(stick());
        EXPECT_EQ(recorder.messages, QStringList({message, message}));
        EXPECT_EQ(form.Dir1.path(), home.path());
        EXPECT_EQ(form.Drive1.drive(), startDrive);
        EXPECT_EQ(form.LevelName.text(), "castle.j2l");
        // Once the volume is back, picking it works.
        recorder.messages.clear();
        ASSERT_TRUE(mount());
        test::pickDrive(form.Drive1, stick());
        EXPECT_TRUE(recorder.messages.isEmpty());
        EXPECT_EQ(form.Dir1.path(), stick());
        EXPECT_EQ(form.LevelCount.caption(), "1");
    }
}

INSTANTIATE_TEST_SUITE_P(Picks, PosixUnmountedVolumeTest,
                         ::testing::Values(UnmountedCase{"StaysUnmounted", false},
                                           UnmountedCase{"MountedAgainBeforeOk", true}),
                         test::RowName());

// The drives as last read can be out of date when a folder is opened: the
// folder's device tells, and the drive list follows the truth.
TEST_F(PosixRealVolumeTest, VolumeMountedSinceTheDrivesWereReadIsFollowedInto_RootOnly) {
    ASSERT_TRUE(unmount());
    Form1& form = test::showForm1();
    const QString startDrive = form.Drive1.drive();
    ASSERT_FALSE(listsDrive(form.Drive1, stick()));
    ASSERT_TRUE(mount());

    test::openEntry(form.Dir1, "stick");
    EXPECT_EQ(form.Dir1.path(), stick());
    EXPECT_EQ(form.Drive1.drive(), stick());
    EXPECT_EQ(test::shownRows(form.Dir1).front(), "stick");
    EXPECT_EQ(form.LevelCount.caption(), "1");

    test::pickDrive(form.Drive1, startDrive);
    EXPECT_EQ(form.Dir1.path(), home.path());
    EXPECT_TRUE(recorder.messages.isEmpty());
}

TEST_F(PosixRealVolumeTest, FolderLeftByAnUnmountedVolumeIsAFolderOfItsParentDrive_RootOnly) {
    Form1& form = test::showForm1();
    const QString startDrive = form.Drive1.drive();
    const QStringList startRows = test::shownRows(form.Dir1);
    ASSERT_TRUE(listsDrive(form.Drive1, stick()));
    ASSERT_TRUE(unmount());

    test::openEntry(form.Dir1, "stick");
    EXPECT_EQ(form.Dir1.path(), stick());
    EXPECT_EQ(form.Drive1.drive(), startDrive);
    EXPECT_EQ(test::shownRows(form.Dir1).front(), startRows.front());
    EXPECT_EQ(form.LevelCount.caption(), "0");
    EXPECT_TRUE(recorder.messages.isEmpty());
}

#endif // _WIN32

} // namespace
} // namespace lumiver
