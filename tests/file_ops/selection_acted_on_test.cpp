// SPDX-License-Identifier: GPL-3.0-or-later
// What the window shows selected is what every action acts on: after any
// input a user can give the level list, "Delete Level", "Copy <Level> File"
// and "Launch Level In Jazz2" take the file that the list highlights and the
// name box names, and nothing else on disk changes. And picking the drive a
// drive list already shows changes nothing in either pane.

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QListView>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

#include "file_ops/file_ops_helpers.h"
#include "platform/system/file_names.h"
#include "support/fixtures.h"
#include "support/printing.h"
#include "support/stand_ins.h"
#include "support/user_input.h"
#include "support/waiting.h"
#include "windows/form1.h"

namespace lumiver {
namespace {

using test::GameFolder;

const QByteArray kLevels[] = {"a.j2l", "castle1.j2l", "dragon.j2l", "Medivo1.j2l", "zed.j2l"};

// A drive holding the game folder (the program's current directory, with
// stand-ins for the game and its editor), a destination folder and a folder
// for the stand-ins' records; and a second drive.
struct Disk {
    Disk() {
        root.addFolder("game");
        root.addFolder("game/more");
        root.addFolder("dest");
        root.addFolder("records");
        other.addFile("far.j2l", 10);
        root.addFile("game/more/deep.j2l", 2000);
        root.addFile("game/more/deep.xm", 3000);
        for (const char* program : {"JCS", "Jazz2"})
            standIn(program);
        table.entries = {Volume{root.path(), {}, true}, Volume{other.path(), "OTHER", true}};
        test::enterFolder(game());
    }

    QByteArray game() const { return root.nativePath() + "/game"; }
    QByteArray dest() const { return root.nativePath() + "/dest"; }
    QByteArray records() const { return root.nativePath() + "/records"; }
    QString rootName() const { return QDir(root.path()).dirName(); }

    // A stand-in in the game folder (support/stand_ins.h) whose records stay
    // outside it.
    void standIn(const char* name) {
        ASSERT_TRUE(test::writeStandIn(game() + "/" + test::programFile(name), name, records()));
    }

    GameFolder root, other;
    test::TestVolumeTable table;
};

// The case's disk, for the tables' inputs.
std::unique_ptr<Disk>& diskOfCase() {
    static std::unique_ptr<Disk> d;
    return d;
}
Disk& disk() { return *diskOfCase(); }

// A folder of the disk in the program's own form, as the lists show it.
QString shown(const QByteArray& folder) { return normalizeDirectory(decodeName(folder)); }
QString gamePath() { return shown(disk().game()); }

using test::waitUntil;

class SelectionActedOnTest : public ::testing::Test {
protected:
    void SetUp() override {
        diskOfCase() = std::make_unique<Disk>();
        for (int i = 0; i < int(std::size(kLevels)); ++i)
            test::addFileAt(disk().game(), kLevels[i], 1000 + 111 * i);
        test::addFileAt(disk().game(), "boss.mod", 1500);
        test::addFileAt(disk().game(), "jungle.j2t", 2500);

        form = &test::showForm1();
        ASSERT_EQ(form->Dir1.path(), gamePath());
        ASSERT_EQ(form->LevelCount.caption(), "5");
        ASSERT_EQ(form->LevelName.text(), "");
    }

    void TearDown() override { diskOfCase().reset(); }

    // The Copy Menu panel's destination, chosen in its directory list: up
    // from the game folder and down into the destination.
    void chooseDestination() {
        test::chooseMenu(*form, "Copy Menu");
        test::openEntry(form->Dir2, disk().rootName());
        test::openEntry(form->Dir2, "dest");
        ASSERT_EQ(form->Text1.text(), shown(disk().dest()) + kSeparator);
        test::chooseMenu(*form, "Quick Menu");
    }

    QString highlightedLevel() const {
        auto* view = static_cast<QListView*>(form->Level.widget());
        const QModelIndexList rows = view->selectionModel()->selectedIndexes();
        return rows.size() == 1 ? form->Level.list(rows.front().row()) : QString();
    }

    Form1* form = nullptr;
    test::RecordingServices recorder;
};

// ---- Inputs followed by an action ------------------------------------------

struct InputCase {
    const char* name;
    std::function<void(Form1&)> input; // after a click on castle1.j2l
    const char* actedOn;
};

// Levels in the list's order: a, castle1, dragon, Medivo1, zed.
const InputCase kInputs[] = {
    {"LeftClickOnAnother", [](Form1& f) { test::clickEntry(f.Level, "Medivo1.j2l"); },
     "Medivo1.j2l"},
    {"RightClickOnAnother",
     [](Form1& f) { test::clickEntry(f.Level, "Medivo1.j2l", Qt::RightButton); }, "castle1.j2l"},
    {"MiddleClickOnAnother",
     [](Form1& f) { test::clickEntry(f.Level, "Medivo1.j2l", Qt::MiddleButton); }, "castle1.j2l"},
    {"CtrlClickOnTheSelected",
     [](Form1& f) {
         test::clickEntry(f.Level, "castle1.j2l", Qt::LeftButton, Qt::ControlModifier);
     },
     "castle1.j2l"},
    {"DoubleClickOnAnother", [](Form1& f) { test::doubleClickEntry(f.Level, "dragon.j2l"); },
     "dragon.j2l"},
    {"ArrowDown", [](Form1& f) { test::pressKey(f.Level, Qt::Key_Down); }, "dragon.j2l"},
    {"Home", [](Form1& f) { test::pressKey(f.Level, Qt::Key_Home); }, "a.j2l"},
    {"ArrowUp", [](Form1& f) { test::pressKey(f.Level, Qt::Key_Up); }, "a.j2l"},
    {"End", [](Form1& f) { test::pressKey(f.Level, Qt::Key_End); }, "zed.j2l"},
    {"TypedFirstLetter", [](Form1& f) { test::typeText(f.Level, "m"); }, "Medivo1.j2l"},
    {"CtrlSpace", [](Form1& f) { test::pressKey(f.Level, Qt::Key_Space, Qt::ControlModifier); },
     "castle1.j2l"},
    {"ContextMenuKey", [](Form1& f) { test::pressKey(f.Level, Qt::Key_Menu); }, "castle1.j2l"},
    {"WheelDown", [](Form1& f) { test::wheelOver(f.Level, -3); }, "castle1.j2l"},
    {"TabAway", [](Form1& f) { test::pressKey(f.Level, Qt::Key_Tab); }, "castle1.j2l"},
    {"RightClickInTheOtherLists",
     [](Form1& f) {
         test::clickEntry(f.Music, "boss.mod", Qt::RightButton);
         test::clickEntry(f.Tileset, "jungle.j2t", Qt::MiddleButton);
     },
     "castle1.j2l"},
};

enum class Action { Delete, Copy, Launch };
const Action kActions[] = {Action::Delete, Action::Copy, Action::Launch};
const char* nameOf(Action a) {
    return a == Action::Delete ? "Delete" : a == Action::Copy ? "Copy" : "LaunchInJazz2";
}

class InputThenActionTest : public SelectionActedOnTest,
                            public ::testing::WithParamInterface<std::tuple<InputCase, Action>> {};

TEST_P(InputThenActionTest, ActsOnTheFileShownSelected) {
    const auto& [input, action] = GetParam();
    const QString expected = QString::fromLatin1(input.actedOn);
    if (action == Action::Copy)
        chooseDestination();
    test::selectFile(form->Level, "castle1.j2l");

    input.input(*form);

    // What the window shows, before the action.
    ASSERT_EQ(highlightedLevel(), expected);
    ASSERT_EQ(form->Level.fileName(), expected);
    ASSERT_EQ(form->LevelName.text(), expected);
    ASSERT_FALSE(form->Label15.caption().isEmpty());
    // The other lists had nothing selected, and still have not.
    EXPECT_EQ(form->Music.fileName(), "");
    EXPECT_EQ(form->MusicName.text(), "");
    EXPECT_EQ(form->Tileset.fileName(), "");
    EXPECT_EQ(form->TileName.text(), "");
    const auto game = test::folderContents(disk().game());

    switch (action) {
    case Action::Delete:
        test::moveTo(form->Label8);
        test::clickOn(form->Label8);
        break;
    case Action::Copy:
        test::chooseMenu(*form, "Copy Menu");
        test::moveTo(form->Label20);
        test::clickOn(form->Label20);
        break;
    case Action::Launch:
        test::moveTo(form->Label4);
        test::clickOn(form->Label4);
        break;
    }

    auto gameAfter = game;
    std::erase_if(gameAfter, [&](const auto& entry) {
        return action == Action::Delete && entry.first == expected.toLatin1();
    });
    EXPECT_EQ(test::folderContents(disk().game()), gameAfter);
    std::vector<std::pair<QByteArray, test::FileBytes>> destAfter;
    if (action == Action::Copy) {
        destAfter.emplace_back(expected.toLatin1(),
                               test::readBytes(disk().game() + "/" + expected.toLatin1()));
        EXPECT_EQ(recorder.messages,
                  QStringList{"File " + isolatedName(expected) + " was copied successfully."});
    } else {
        EXPECT_TRUE(recorder.messages.isEmpty()) << recorder.messages.join("|").toStdString();
    }
    EXPECT_EQ(test::folderContents(disk().dest()), destAfter);
    if (action == Action::Launch) {
        std::vector<test::ProgramRun> started;
        ASSERT_TRUE(waitUntil([&] {
            started = test::takeRuns(disk().records());
            return !started.empty();
        })) << "the game was not started";
        ASSERT_EQ(started.size(), 1u) << test::describe(started[1]) << " started too";
        EXPECT_EQ(started[0].name, "Jazz2");
        EXPECT_EQ(started[0].arguments, QList<QByteArray>{expected.toLatin1()});
    } else {
        EXPECT_TRUE(test::entriesOf(disk().records()).empty());
    }
}

std::string inputActionName(const ::testing::TestParamInfo<std::tuple<InputCase, Action>>& info) {
    return std::string(std::get<0>(info.param).name) + "_" + nameOf(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(Inputs, InputThenActionTest,
                         ::testing::Combine(::testing::ValuesIn(kInputs),
                                            ::testing::ValuesIn(kActions)),
                         inputActionName);

// ---- Picking a drive --------------------------------------------------------

enum class Pane { Source, Destination };

struct DriveCase {
    const char* name;
    Pane pane;
    std::function<void(DriveListBox&)> pick;
    bool moves; // the pick chooses the other drive
};

using test::PrintTo;

const DriveCase kDrivePicks[] = {
    {"SourceByPopup", Pane::Source, [](DriveListBox& d) { test::pickDrive(d, disk().root.path()); },
     false},
    {"SourceByWheel", Pane::Source, [](DriveListBox& d) { test::wheelOver(d, 1); }, false},
    {"SourceByArrowKey", Pane::Source, [](DriveListBox& d) { test::pressKey(d, Qt::Key_Up); },
     false},
    {"SourceByHomeKey", Pane::Source, [](DriveListBox& d) { test::pressKey(d, Qt::Key_Home); },
     false},
    {"DestinationByPopup", Pane::Destination,
     [](DriveListBox& d) { test::pickDrive(d, disk().root.path()); }, false},
    {"DestinationByWheel", Pane::Destination, [](DriveListBox& d) { test::wheelOver(d, 1); },
     false},
    {"DestinationByArrowKey", Pane::Destination,
     [](DriveListBox& d) { test::pressKey(d, Qt::Key_Up); }, false},
    {"DestinationByHomeKey", Pane::Destination,
     [](DriveListBox& d) { test::pressKey(d, Qt::Key_Home); }, false},
    // Another drive still moves the pane there.
    {"SourceOtherDriveByPopup", Pane::Source,
     [](DriveListBox& d) { test::pickDrive(d, disk().other.path() + " [OTHER]"); }, true},
    {"SourceOtherDriveByWheel", Pane::Source, [](DriveListBox& d) { test::wheelOver(d, -1); },
     true},
    {"DestinationOtherDriveByPopup", Pane::Destination,
     [](DriveListBox& d) { test::pickDrive(d, disk().other.path() + " [OTHER]"); }, true},
    {"DestinationOtherDriveByArrowKey", Pane::Destination,
     [](DriveListBox& d) { test::pressKey(d, Qt::Key_Down); }, true},
};

class DrivePickTest : public SelectionActedOnTest,
                      public ::testing::WithParamInterface<DriveCase> {};

TEST_P(DrivePickTest, OnlyAnotherDriveMovesThePane) {
    const DriveCase& c = GetParam();
    // A folder below the drive's starting one, with a file of each kind
    // selected there, and a destination of its own.
    test::openEntry(form->Dir1, "more");
    test::selectFile(form->Level, "deep.j2l");
    test::selectFile(form->Music, "deep.xm");
    chooseDestination();
    if (c.pane == Pane::Destination)
        test::chooseMenu(*form, "Copy Menu");
    const test::WindowView before = test::viewOf(*form);
    const QString other = disk().other.path();

    c.pick(c.pane == Pane::Source ? form->Drive1 : form->Drive2);

    EXPECT_TRUE(recorder.messages.isEmpty()) << recorder.messages.join("|").toStdString();
    test::WindowView expected = before;
    if (c.moves && c.pane == Pane::Source) {
        expected.drive1 = other + " [OTHER]";
        expected.dir1 = other;
        expected.text4 = other + kSeparator;
        expected.level = {{"far.j2l"}, "", "1", "", ""};
        expected.music = {{}, "", "0", "", ""};
        expected.tileset = {{}, "", "0", "", ""};
    } else if (c.moves) {
        expected.drive2 = other + " [OTHER]";
        expected.dir2 = other;
        expected.text1 = other + kSeparator;
    }
    test::WindowView now = test::viewOf(*form);
    // The pointer over the drive list may write the information line.
    now.text2 = before.text2;
    EXPECT_EQ(now, expected);
}

INSTANTIATE_TEST_SUITE_P(Picks, DrivePickTest, ::testing::ValuesIn(kDrivePicks), test::RowName());

} // namespace
} // namespace lumiver
