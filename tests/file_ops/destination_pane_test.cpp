// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QListView>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

#include "file_ops/file_ops_helpers.h"
#include "platform/system/file_names.h"
#include "support/fixtures.h"
#include "support/printing.h"
#include "support/user_input.h"
#include "windows/form1.h"

namespace lumiver {
namespace {

using test::GameFolder;
using test::platformPath;
using test::showCopyMenu;

// A directory text: the folder's path and the platform's separator.
QString textOf(const QString& path) { return path + kSeparator; }

QString driveMessage(const QString& drive) {
    return "Make sure your '" + drive + "' isn't empty, smart one.";
}

// Chooses the next drive of a drive list with the keyboard, as the user does.
void chooseNextDrive(DriveListBox& drive) {
    test::focusOn(drive);
    QTest::keyClick(drive.widget(), Qt::Key_Down);
}

// Selects one file of each kind, so that a change elsewhere has something to clear.
void selectOneOfEach(Form1& form) {
    test::selectFile(form.Level, form.LevelName, "castle.j2l");
    test::selectFile(form.Music, form.MusicName, "tune.xm");
    test::selectFile(form.Tileset, form.TileName, "jungle.j2t");
}

class DestinationTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"castle.j2l", "tune.xm", "jungle.j2t"})
            home.addFile(name, 1200);
        home.addFolder("dest");
        home.addFolder("deep");
        home.addFolder("deep/er");
        test::enterFolder(home.nativePath());
    }

    GameFolder home;
    test::RecordingServices recorder;
};

TEST_F(DestinationTest, TextFollowsEveryMoveOfTheDirectoryList) {
    Form1& form = showCopyMenu();
    ASSERT_EQ(form.Text1.text(), textOf(home.path()));
    // The drive's root, shown by its own name at the top of the chain.
    const QString root = normalizeDirectory(rootOf(home.path()));
    struct Move {
        const char* how;
        std::function<void()> move;
        QString path, text;
    };
    const Move moves[] = {
        {"double-click a subfolder", [&] { test::openEntry(form.Dir2, "dest"); },
         home.path() + platformPath("/dest"), home.path() + platformPath("/dest/")},
        {"double-click the root", [&] { test::openEntry(form.Dir2, root); }, root, textOf(root)},
        // Far from "/" by double-clicks: the path is given as the drive
        // change gives one, here with a doubled and a trailing separator.
        {"open a folder two levels down",
         [&] { form.Dir2.openFolder(home.path() + platformPath("//deep/er/")); },
         home.path() + platformPath("/deep/er"), home.path() + platformPath("/deep/er/")},
        {"double-click a folder of the chain", [&] { test::openEntry(form.Dir2, "deep"); },
         home.path() + platformPath("/deep"), home.path() + platformPath("/deep/")},
    };
    const test::WindowView start = test::viewOf(form);
    for (const Move& m : moves) {
        SCOPED_TRACE(m.how);
        m.move();
        EXPECT_EQ(form.Dir2.path(), m.path);
        EXPECT_EQ(form.Text1.text(), m.text);
        // The source side does not follow.
        EXPECT_EQ(form.Dir1.path(), start.dir1);
        EXPECT_EQ(form.Text4.text(), start.text4);
    }
    EXPECT_TRUE(recorder.messages.isEmpty());
}

TEST_F(DestinationTest, FocusOnTheDirectoryListRewritesTheText) {
    Form1& form = showCopyMenu();
    test::openEntry(form.Dir2, "dest");
    form.Text1.setText("stale");
    test::focusOn(form.Dir1);
    // A single click only moves the highlight, but it gives the list the focus.
    auto* view = static_cast<QListView*>(form.Dir2.widget());
    view->scrollTo(view->model()->index(0, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(view->model()->index(0, 0)).center());
    EXPECT_EQ(form.Dir2.path(), home.path() + platformPath("/dest"));
    EXPECT_EQ(form.Text1.text(), home.path() + platformPath("/dest/"));
}

TEST_F(DestinationTest, PanelKeepsItsStateWhileHidden) {
    Form1& form = showCopyMenu();
    test::openEntry(form.Dir2, "dest");
    const test::WindowView shown = test::viewOf(form);

    test::chooseMenu(form, "Quick Menu");
    ASSERT_FALSE(form.Picture1.visible());
    test::openEntry(form.Dir1, "deep");
    ASSERT_EQ(form.Text4.text(), home.path() + platformPath("/deep/"));
    test::chooseMenu(form, "Copy Menu");

    EXPECT_EQ(form.Dir2.path(), shown.dir2);
    EXPECT_EQ(form.Text1.text(), shown.text1);
    EXPECT_EQ(form.Drive2.drive(), shown.drive2);
}

// Choosing a destination drive, over a table of drives made of temporary
// folders: the drive the program starts on and one more, ready or not.
struct DriveCase {
    const char* name;
    bool readyAtFirst;
    bool insertedWhileMessageShown;
    bool realMessageBox;
    int messages;
    bool moves; // whether Dir2 ends on the new drive
};

using test::PrintTo;

const DriveCase kDriveCases[] = {
    {"ReadyDrive", true, false, false, 0, true},
    {"InsertedBeforeOk", false, true, false, 1, true},
    {"InsertedBeforeOkOnARealMessageBox", false, true, true, 1, true},
    {"NotReadyOnBothTries", false, false, false, 2, false},
    {"NotReadyOnBothTriesOnARealMessageBox", false, false, true, 2, false},
};

class DestinationDriveTest : public ::testing::TestWithParam<DriveCase> {
protected:
    void SetUp() override {
        for (const char* name : {"castle.j2l", "tune.xm", "jungle.j2t"})
            home.addFile(name, 1200);
        home.addFolder("dest");
        disk.addFile("other.j2l", 10);
        disk.addFolder("sub");
        table.entries = {Volume{home.path(), {}, true},
                         Volume{disk.path(), "JJ2DISK", GetParam().readyAtFirst}};
        test::enterFolder(home.nativePath());
        if (!GetParam().realMessageBox)
            recorder.emplace();
    }
    QString diskText() const { return disk.path() + " [JJ2DISK]"; }

    GameFolder home, disk;
    test::TestVolumeTable table;
    std::optional<test::RecordingServices> recorder;
};

TEST_P(DestinationDriveTest, DirectoryAndTextFollowOrStayAndNothingElseMoves) {
    const DriveCase& c = GetParam();
    Form1& form = test::showForm1();
    test::chooseMenu(form, "Copy Menu");
    test::openEntry(form.Dir2, "dest");
    selectOneOfEach(form);
    const test::WindowView before = test::viewOf(form);
    ASSERT_EQ(before.drive2, home.path());

    QStringList seen;
    int shown = 0;
    const auto whileShown = [&] {
        if (shown++ == 0) {
            // The new drive is chosen; the folder and its text have not moved yet.
            EXPECT_EQ(form.Drive2.drive(), diskText());
            if (c.insertedWhileMessageShown)
                table.setReady(disk.path(), true);
        } else {
            // The retry failed as well: the list is back on the folder's drive.
            EXPECT_EQ(form.Drive2.drive(), before.drive2);
        }
        EXPECT_EQ(form.Dir2.path(), before.dir2);
        EXPECT_EQ(form.Text1.text(), before.text1);
    };
    std::vector<QString> boxTexts(2);
    if (recorder) {
        recorder->whileShown = whileShown;
    } else {
        // The second box, if any, is answered once the first is closed.
        test::answerNextMessageBox(&boxTexts[0], [&] {
            whileShown();
            if (c.messages > 1)
                test::answerNextMessageBox(&boxTexts[1], whileShown);
        });
    }

    chooseNextDrive(form.Drive2);

    if (recorder) {
        seen = recorder->messages;
    } else {
        for (int i = 0; i < c.messages; ++i)
            seen << boxTexts[size_t(i)];
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    QStringList expectedMessages;
    for (int i = 0; i < c.messages; ++i)
        expectedMessages << driveMessage(diskText());
    EXPECT_EQ(seen, expectedMessages);

    test::WindowView expected = before;
    if (c.moves) {
        // The program's folder is not on that drive: Dir2 goes to its root.
        expected.dir2 = disk.path();
        expected.text1 = textOf(disk.path());
        expected.drive2 = diskText();
    }
    EXPECT_EQ(test::viewOf(form), expected);
}

INSTANTIATE_TEST_SUITE_P(Drives, DestinationDriveTest, ::testing::ValuesIn(kDriveCases),
                         test::RowName());

} // namespace
} // namespace lumiver
