// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QDir>
#include <QListView>
#include <QTest>
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "platform/system/file_names.h"
#include "support/awkward_names.h"
#include "support/fixtures.h"
#include "support/printing.h"
#include "support/raw_files.h"
#include "support/unprivileged.h"
#include "support/user_input.h"
#include "windows/form1.h"

namespace lumiver {
namespace {

using test::GameFolder;

using test::openEntry;

// Checks what moving to another drive or folder does to the form: the folder in Dir1, the
// directory text, the three lists with their counts, and the name boxes and size labels. Tests
// enter a temporary folder before the form is shown, so that it opens there, then act through the
// drive or folder list and read the controls back. A move that fails must give a message and leave
// the old folder shown. Drive tests replace the volumes with a table whose ready state they can
// change; one step down from the starting drive reaches the second.
void chooseNextDrive(DriveListBox& drive) { test::pressKey(drive, Qt::Key_Down); }

// The directory text: the folder and the separator after it.
QString directoryText(const QString& folder) { return folder + kSeparator; }

// Two drives over temporary folders: the one the program starts on, and a
// labelled one that can be made not ready.
class DriveChangeTest : public ::testing::Test {
protected:
    // The two drives hold different numbers of files, one level at home against two levels and one
    // music file on the other, so the counts tell which is shown. Home stands first in the table,
    // which lets a single Down key reach the other. That one starts not ready.
    void SetUp() override {
        home.addFile("home.j2l", 10);
        removable.addFile("a.j2l", 10);
        removable.addFile("b.j2l", 10);
        removable.addFile("c.it", 10);
        table.entries = {Volume{home.path(), {}, true}, Volume{removable.path(), "JJ2DISK", false}};
        test::enterFolder(home.nativePath());
    }
    // The drive as its list and the message name it: the path, then the label in brackets.
    QString removableText() const { return removable.path() + " [JJ2DISK]"; }

    GameFolder home, removable;
    // This fixture has no recorder, unlike the others here: its first test answers a message box,
    // and the rest declare their own.
    test::TestVolumeTable table;
};

TEST_F(DriveChangeTest, NotReadyDriveThatBecomesReadyBeforeOkIsEntered) {
    Form1& form = test::showForm1();
    test::selectFile(form.Level, "home.j2l");
    ASSERT_EQ(form.Label15.caption(), "0.01 KB");
    QString seen;
    // Arranged before the key press, because the box comes up inside chooseNextDrive. The callback
    // runs while the box is open, and the text goes to seen.
    test::answerNextMessageBox(&seen, [&] {
        // While the message is up: the new drive is chosen, nothing else moved yet.
        EXPECT_EQ(form.Label15.caption(), "");
        EXPECT_EQ(form.Dir1.path(), home.path());
        EXPECT_EQ(form.LevelName.text(), "home.j2l");
        // Ready before the box closes, so the retry that follows OK succeeds and the drive is
        // entered.
        table.setReady(removable.path(), true);
    });
    chooseNextDrive(form.Drive1);
    EXPECT_EQ(seen, "Make sure your '" + removableText() + "' isn't empty, smart one.");
    EXPECT_EQ(form.Dir1.path(), removable.path());
    EXPECT_EQ(form.Text4.text(), directoryText(removable.path()));
    EXPECT_EQ(form.LevelCount.caption(), "2");
    EXPECT_EQ(form.MusicCount.caption(), "1");
    EXPECT_EQ(form.LevelName.text(), "");
}

TEST_F(DriveChangeTest, ReadyDriveIsEnteredWithoutMessage) {
    // Set before the drive is chosen, so that the first try already finds it ready.
    table.setReady(removable.path(), true);
    test::RecordingServices recorder;
    home.addFile("home.it", 1000);
    Form1& form = test::showForm1();
    test::selectFile(form.Music, "home.it");
    ASSERT_EQ(form.Label14.caption(), "1 KB");
    chooseNextDrive(form.Drive1);
    EXPECT_TRUE(recorder.messages.isEmpty());
    EXPECT_EQ(form.Dir1.path(), removable.path());
    // The 1 KB of home.it must not stay beside the files of the new drive.
    EXPECT_EQ(form.Label14.caption(), "");
    EXPECT_EQ(form.LevelCount.caption(), "2");
}

TEST_F(DriveChangeTest, DriveStillNotReadyAfterTheRetryLeavesEverythingAsItWas) {
    test::RecordingServices recorder;
    Form1& form = test::showForm1();
    test::selectFile(form.Level, "home.j2l");
    chooseNextDrive(form.Drive1);
    const QString message = "Make sure your '" + removableText() + "' isn't empty, smart one.";
    // Two equal messages: one for the first try and one for the retry after it. Then the drive
    // list itself goes back to home, along with the folder.
    EXPECT_EQ(recorder.messages, QStringList({message, message}));
    EXPECT_EQ(form.Dir1.path(), home.path());
    EXPECT_EQ(form.Drive1.drive(), home.path());
    EXPECT_EQ(form.Text4.text(), directoryText(home.path()));
    EXPECT_EQ(form.LevelCount.caption(), "1");
    EXPECT_EQ(form.LevelName.text(), "home.j2l");
}

TEST_F(DriveChangeTest, DriveWhoseRootCannotBeListedCountsAsNotReady) {
    // Only a path text; no such folder is made. The table calls the drive ready, so the failure
    // can come only from listing its root.
    const QString gone = joinPath(home.path(), "gone");
    table.entries.push_back(Volume{gone, "GONE", true});
    test::RecordingServices recorder;
    Form1& form = test::showForm1();
    form.Drive1.refresh();
    test::pickDrive(form.Drive1, gone + " [GONE]");
    // An ASSERT, since the next line reads the first message. Two are expected, as for a drive
    // that is not ready.
    ASSERT_EQ(recorder.messages.size(), 2);
    EXPECT_EQ(recorder.messages[0], "Make sure your '" + gone + " [GONE]' isn't empty, smart one.");
    EXPECT_EQ(form.Dir1.path(), home.path());
}

// Whether a name can be one here: on Windows a name is UTF-16, holds none of
// <>:"/\|?* nor a control character, and ends in neither a blank nor a dot.
bool namePossibleHere(const QByteArray& name) {
#ifdef _WIN32
    // fromUtf8 puts the replacement character in place of invalid bytes, so such a name does not
    // come back the same: "\xff" returns as "\xef\xbf\xbd".
    if (QString::fromUtf8(name).toUtf8() != name || name.endsWith(' ') || name.endsWith('.'))
        return false;
    for (const char c : name) {
        // The cast matters where char is signed: a byte such as 0xC3 would be negative there and
        // pass for a control character.
        if ((unsigned char)c < 0x20 || QByteArray("<>:\"/\\|?*").contains(c))
            return false;
    }
#else
    (void)name;
#endif
    return true;
}

class BadFolderTest : public ::testing::Test {
protected:
    void SetUp() override { test::enterFolder(folder.nativePath()); }
    GameFolder folder;
    test::RecordingServices recorder;
};

TEST_F(BadFolderTest, FolderRemovedWhileShownGivesAMessageAndChangesNothing) {
    folder.addFolder("doomed");
    folder.addFile("stay.j2l", 3);
    Form1& form = test::showForm1();
    // Removed behind the form's back, so Dir1 still lists an entry that no longer leads anywhere.
    ASSERT_TRUE(QDir(folder.path()).rmdir("doomed"));
    openEntry(form.Dir1, "doomed");
    ASSERT_EQ(recorder.messages.size(), 1);
    EXPECT_TRUE(recorder.messages[0].contains("doomed")) << recorder.messages[0].toStdString();
    EXPECT_EQ(form.Dir1.path(), folder.path());
    EXPECT_EQ(form.LevelCount.caption(), "1");
    EXPECT_EQ(form.Text4.text(), directoryText(folder.path()));
}

TEST_F(BadFolderTest, UnreadableFolderGivesAMessage) {
#ifdef _WIN32
    GTEST_SKIP() << "made unreadable by POSIX mode bits";
#else
    // Mode bits do not stop root from reading a folder, so under root the open would succeed and
    // no message would come.
    LUMIVER_RUN_UNPRIVILEGED();
    // Mode 0 lasts only for the attempt to open. It is set back before the first ASSERT, which
    // could leave the test early, so that the folder can be cleaned up.
    const QByteArray locked = folder.addFolder("locked");
    ::chmod(locked.constData(), 0);
    Form1& form = test::showForm1();
    openEntry(form.Dir1, "locked");
    ::chmod(locked.constData(), 0755);
    ASSERT_EQ(recorder.messages.size(), 1);
    EXPECT_EQ(form.Dir1.path(), folder.path());
#endif
}

TEST_F(BadFolderTest, SymlinkLoopOpensOneStepAtATime) {
#ifdef _WIN32
    GTEST_SKIP() << "a POSIX symbolic link to its own folder";
#endif
    // The link leads to the folder that holds it, so the same x.j2l is seen at each depth. The
    // path must grow by one "loop" for each opening, not be resolved back to the real folder.
    ASSERT_EQ(test::makeLink(".", folder.nativePath() + "/loop"), "");
    folder.addFile("x.j2l", 1);
    Form1& form = test::showForm1();
    openEntry(form.Dir1, "loop");
    EXPECT_EQ(form.Dir1.path(), joinPath(folder.path(), "loop"));
    EXPECT_EQ(form.LevelCount.caption(), "1");
    openEntry(form.Dir1, "loop");
    EXPECT_EQ(form.Dir1.path(), folder.path() + test::platformPath("/loop/loop"));
    EXPECT_TRUE(recorder.messages.isEmpty());
}

TEST_F(BadFolderTest, AwkwardNamesAreListedAsTheExactFiles) {
    // The extension in capitals belongs with them: the pattern ignores case.
    QList<QByteArray> expected{"UPPER.J2L"};
    for (const test::AwkwardName& n : test::awkwardNames()) {
        if (namePossibleHere(n.stem))
            expected << n.stem + ".j2l";
    }
    for (const QByteArray& n : expected)
        folder.addFile(n, 1);
#ifndef _WIN32
    // A link to nothing is a file; Wine lists no link it makes.
    ASSERT_EQ(test::makeLink("nowhere", folder.nativePath() + "/dangling.j2l"), "");
    expected << "dangling.j2l";
#endif
    // Its name fits the level pattern, but it is a folder. It is left out of expected, so listing
    // it would fail both the comparison and the count.
    folder.addFolder("folder.j2l");
    Form1& form = test::showForm1();
    QList<QByteArray> listed;
    // Turned back into bytes, so two names that look alike on screen cannot stand in for each
    // other.
    for (int i = 0; i < form.Level.listCount(); ++i)
        listed << encodeName(form.Level.list(i));
    // Both sides are sorted by bytes, as only the set of names matters here, not the order the
    // list shows.
    std::sort(listed.begin(), listed.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(form.LevelCount.caption(), QString::number(expected.size()));
}

TEST_F(BadFolderTest, FolderNamedLikeAWildcardIsAFolder) {
#ifdef _WIN32
    GTEST_SKIP() << "no Windows name holds a * or a ?";
#endif
    const QByteArray odd = folder.addFolder("we*ird?");
    ASSERT_EQ(test::writeFileBytes(odd + "/inside.j2l", {}), "");
    folder.addFile("outside.j2l", 1);
    Form1& form = test::showForm1();
    openEntry(form.Dir1, "we*ird?");
    // The whole odd name must end up in the path, and the pattern must stay "*.j2l": a * or ? in a
    // folder's name is not to be read as a wildcard.
    EXPECT_EQ(form.Level.path(), joinPath(folder.path(), "we*ird?"));
    EXPECT_EQ(form.Level.list(0), "inside.j2l");
    EXPECT_EQ(form.Level.pattern(), "*.j2l");
    EXPECT_EQ(form.LevelCount.caption(), "1");
}

// Tens of thousands of entries, made and removed on a tmpfs where there is one.
class LargeFolders : public ::testing::Test {
protected:
    void SetUp() override { test::enterFolder(folder.nativePath()); }
    GameFolder folder{test::Medium::Memory};
    test::RecordingServices recorder;
};

TEST_F(LargeFolders, FillTheLists) {
    if (test::underWine())
        GTEST_SKIP() << "Wine takes minutes to make 40 000 entries";
    const QByteArray big = folder.addFolder("big");
    // Out of each 30 numbers one gives a level, one a music file and one a tileset: f30.j2l,
    // f31.xm, f32.j2t, then f33.dat up to f59.dat. Over 30000 files that makes 1000 of each kind
    // and 27000 that no list takes.
    for (int i = 0; i < 30000; ++i) {
        const char* ext = i % 30 == 0   ? ".j2l"
                          : i % 30 == 1 ? ".xm"
                          : i % 30 == 2 ? ".j2t"
                                        : ".dat";
        const QByteArray path = big + "/f" + QByteArray::number(i) + ext;
        ASSERT_EQ(test::writeFileBytes(path, {}), "");
    }
    const QByteArray many = folder.addFolder("many");
    for (int i = 0; i < 10000; ++i)
        ASSERT_TRUE(test::makeFolder(many + "/d" + QByteArray::number(i)));
    Form1& form = test::showForm1();
    openEntry(form.Dir1, "big");
    EXPECT_EQ(form.LevelCount.caption(), "1000");
    EXPECT_EQ(form.MusicCount.caption(), "1000");
    EXPECT_EQ(form.TileCount.caption(), "1000");
    // Back to the starting folder through its own entry among the open folders in Dir1, since
    // "many" is listed there and not in "big".
    openEntry(form.Dir1, QDir(folder.path()).dirName());
    openEntry(form.Dir1, "many");
    ASSERT_EQ(form.Dir1.path(), joinPath(folder.path(), "many"));
    // The subfolders, "many" itself, and the chain of folders above it, which is one longer than
    // the separators in the path. For a folder at /tmp/x that is 10000 + 1 + 2 + 1 = 10004 rows.
    EXPECT_EQ(static_cast<QListView*>(form.Dir1.widget())->model()->rowCount(),
              10000 + 1 + int(folder.path().count(kSeparator)) + 1);
}

// Each kind's files land in its own list, counted by the label under that
// list, and opening another folder empties that kind's name box and size
// label. The controls are named here, not taken from the window's table, so
// a kind wired to another kind's controls shows up.
struct KindCase {
    const char* name;
    std::vector<const char*> files;
    // Pointers to members, so the table can name a form's controls before there is a form; the
    // test applies them with .* to the one it shows.
    FileListBox Form1::*list;
    Label Form1::*count;
    TextBox Form1::*nameBox;
    Label Form1::*size;
};
using test::PrintTo;

class KindColumnTest : public ::testing::TestWithParam<KindCase> {
protected:
    // The kind's files go into "sub" only, and other.txt fits no pattern, so the starting folder
    // shows empty lists. The 1500 bytes are what the size label later gives as 1.5 KB.
    void SetUp() override {
        folder.addFolder("sub");
        for (const char* file : GetParam().files)
            folder.addFile(QByteArray("sub/") + file, 1500);
        folder.addFile("other.txt", 1);
        test::enterFolder(folder.nativePath());
    }
    GameFolder folder;
    test::RecordingServices recorder;
};

TEST_P(KindColumnTest, OpeningAFolderFillsOnlyThatKindsListAndCount) {
    const KindCase& c = GetParam();
    Form1& form = test::showForm1();
    openEntry(form.Dir1, "sub");
    ASSERT_EQ(form.Dir1.path(), joinPath(folder.path(), "sub"));

    // References to the form's own controls, not copies: the loops below compare addresses to
    // leave out the kind under test, and later steps read the values anew.
    FileListBox& list = form.*c.list;
    const Label& count = form.*c.count;
    EXPECT_EQ(list.listCount(), int(c.files.size()));
    EXPECT_EQ(count.caption(), QString::number(c.files.size()));
    // The count stands under its own list.
    EXPECT_EQ(count.left(), list.left());
    EXPECT_EQ(count.width(), list.width());
    for (FileListBox* other : {&form.Level, &form.Music, &form.Tileset}) {
        if (other != &list) {
            EXPECT_EQ(other->listCount(), 0);
        }
    }
    for (Label* other : {&form.LevelCount, &form.MusicCount, &form.TileCount}) {
        if (other != &count) {
            EXPECT_EQ(other->caption(), "0");
        }
    }

    // A selection made with the keyboard fills the kind's name box and size
    // label, in the list's column; going back up empties both.
    test::pressKey(list, Qt::Key_Down);
    const TextBox& nameBox = form.*c.nameBox;
    const Label& size = form.*c.size;
    EXPECT_EQ(nameBox.text(), list.fileName());
    EXPECT_EQ(size.caption(), "1.5 KB");
    EXPECT_EQ(nameBox.left(), list.left());
    EXPECT_EQ(size.left(), list.left());
    // Up again through the parent's entry in Dir1. The parent has no file of this kind, so a name
    // or size still shown would be left over from "sub".
    openEntry(form.Dir1, QDir(folder.path()).dirName());
    ASSERT_EQ(form.Dir1.path(), folder.path());
    EXPECT_EQ(nameBox.text(), "");
    EXPECT_EQ(size.caption(), "");
    EXPECT_TRUE(recorder.messages.isEmpty());
}

// The kinds have two, five and one files, so a count label wired to another list would show a
// wrong number.
INSTANTIATE_TEST_SUITE_P(Kinds, KindColumnTest,
                         ::testing::Values(KindCase{"Level",
                                                    {"a.j2l", "B.J2L"},
                                                    &Form1::Level,
                                                    &Form1::LevelCount,
                                                    &Form1::LevelName,
                                                    &Form1::Label15},
                                           KindCase{"Music",
                                                    {"a.mod", "b.s3m", "c.xm", "d.it", "e.j2b"},
                                                    &Form1::Music,
                                                    &Form1::MusicCount,
                                                    &Form1::MusicName,
                                                    &Form1::Label14},
                                           KindCase{"Tileset",
                                                    {"a.j2t"},
                                                    &Form1::Tileset,
                                                    &Form1::TileCount,
                                                    &Form1::TileName,
                                                    &Form1::Label13}),
                         test::RowName());

} // namespace
} // namespace lumiver
