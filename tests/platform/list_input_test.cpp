// SPDX-License-Identifier: GPL-3.0-or-later
// What the file, directory and drive lists do with every input a user can
// give them: which entry ends up selected or opened, and which events they
// raise. Each case builds a small window of its own over a game folder.

#include <QApplication>
#include <QComboBox>
#include <QListView>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "platform/toolkit/dir_list_box.h"
#include "platform/toolkit/drive_list_box.h"
#include "platform/toolkit/file_list_box.h"
#include "platform/toolkit/textbox.h"
#include "platform/toolkit/window.h"
#include "support/fixtures.h"
#include "support/printing.h"
#include "support/user_input.h"

namespace lumiver {
namespace {

using test::GameFolder;

// A drive root holding the game folder, which the program starts in, and a
// second drive.
struct Disk {
    // Both folders already exist when this body runs, as members are built first. The folder game
    // must be added before the files whose names place them in it.
    Disk() {
        root.addFolder("game");
        root.addFolder("game/sub");
        for (const char* name :
             {"a.j2l", "castle1.j2l", "Castle2.j2l", "dragon.j2l", "Medivo1.j2l", "zed.j2l"})
            root.addFile(QByteArray("game/") + name, 10);
        other.addFile("far.j2l", 10);
        // This has to run before a ListWindow is made: the lists start out in the folder the
        // program is in, and the cases for directories and drives assert that start.
        test::enterFolder(root.nativePath() + "/game");
    }
    GameFolder root, other;
};

// The case's disk, for the tables' inputs.
std::unique_ptr<Disk>& diskOfCase() {
    // Empty until SetUp fills it and again after TearDown. The inputs in the tables capture
    // nothing and receive just the ListWindow, so they reach the case's folders through this
    // function.
    static std::unique_ptr<Disk> d;
    return d;
}
// Dereferences without a check, so it may be called only between SetUp and TearDown, never while
// the tables at namespace scope are being built.
Disk& disk() { return *diskOfCase(); }

// A window with one list of each kind and a text box to take the focus away.
struct ListWindow {
    ListWindow() {
        files.setPattern("*.j2l");
        files.setBounds(0, 0, 2400, 2400); // taller than its five entries
        dirs.setBounds(2400, 0, 2400, 2400);
        drives.setBounds(4800, 0, 2400, 300);
        other.setBounds(4800, 600, 2400, 300);
        // The tab order matters to TabAwayAndShiftTabBack: Tab leaves the file list for the
        // directory list, and Shift+Tab has to come back from there.
        files.setTabIndex(0);
        dirs.setTabIndex(1);
        drives.setTabIndex(2);
        other.setTabIndex(3);
        window.setClientSize(7200, 2400);
        // The name is read inside the event, so clickedNames records what a handler would see at
        // that moment and not just the final state. The handlers are set before the window is
        // shown, so an event raised by showing it would be counted too.
        files.Click = [this] {
            ++clicks;
            clickedNames.push_back(files.fileName());
        };
        dirs.Change = [this] { ++dirChanges; };
        drives.Change = [this] { ++driveChanges; };
        window.setVisible(true);
        // The inputs aim at rows by their position on screen, so the window has to be up first.
        // EXPECT is used because the ASSERT macros return from the function, which a constructor
        // does not allow.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.topLevel()));
    }
    // Hiding here, in the destructor's body, happens while the members are all alive. The counters
    // are declared last and so are destroyed first; an event raised by a list later than this
    // would write to a dead counter.
    ~ListWindow() { window.setVisible(false); }

    // Declared first because the lists and the text box are constructed with it; for the same
    // reason it is destroyed after them.
    Window window;
    FileListBox files{window};
    DirListBox dirs{window};
    DriveListBox drives{window};
    TextBox other{window};
    int clicks = 0, dirChanges = 0, driveChanges = 0;
    std::vector<QString> clickedNames;
};

// The cast is unchecked and holds for the file and directory lists. The drive list's widget is a
// QComboBox and must not be passed here.
QListView* viewOf(Control& list) { return static_cast<QListView*>(list.widget()); }

// The row the view paints as selected and the row of its focus mark.
int highlightedRow(Control& list) {
    // -1 stands for no selected row and equally for several, so an input such as Ctrl+A that
    // selected more than one entry would fail the callers' check for a row of at least 0.
    const QModelIndexList rows = viewOf(list)->selectionModel()->selectedIndexes();
    return rows.size() == 1 ? rows.front().row() : -1;
}
// Without a current entry the index is invalid and its row is -1. Qt keeps this mark apart from
// the selection, so the two can differ and are compared by the tests.
int focusRow(Control& list) { return viewOf(list)->currentIndex().row(); }

class ListInputTest : public ::testing::Test {
protected:
    // The order counts: the disk gives the volume table its paths and sets the current folder, and
    // the window's lists then start from both.
    void SetUp() override {
        diskOfCase() = std::make_unique<Disk>();
        // The first volume has no label and is shown as its bare path; the second is shown with
        // its label in brackets, which is the text otherText() builds.
        table.entries = {Volume{disk().root.path(), {}, true},
                         Volume{disk().other.path(), "OTHER", true}};
        w = std::make_unique<ListWindow>();
    }
    // The window goes first, so that no list is left showing folders which are already gone. The
    // volume table is a member of the fixture and outlasts both.
    void TearDown() override {
        w.reset();
        diskOfCase().reset();
    }
    test::TestVolumeTable table;
    std::unique_ptr<ListWindow> w;
};

// ---- File lists with an entry selected -----------------------------------

struct FileCase {
    const char* name;
    std::function<void(ListWindow&)> input;
    QString selected; // afterwards
    // Exact, not a minimum: 0 demands silence, and 2 demands that both steps of an input were
    // reported.
    int clicks;       // Click events the input raised
};

using test::PrintTo;

// Sends press, move and release to the viewport, the widget in a Qt item view that receives mouse
// events and whose coordinates visualRect() uses.
void dragWith(ListWindow& w, Qt::MouseButton button, const QString& from, const QString& to) {
    QListView* view = viewOf(w.files);
    // Finds a row by its exact name, case included, and gives the centre of its rectangle. A name
    // that is not listed gives the point (0, 0) and no failure, so the table must spell names as
    // the list does.
    auto rowOf = [&](const QString& name) {
        for (int r = 0; r < w.files.listCount(); ++r) {
            if (w.files.list(r) == name)
                return view->visualRect(view->model()->index(r, 0)).center();
        }
        return QPoint();
    };
    QTest::mousePress(view->viewport(), button, {}, rowOf(from));
    // Built by hand because QTest::mouseMove takes no button. A move has no button that caused it,
    // hence NoButton, but it must name the one still held down, or the view would not see a drag.
    QMouseEvent move(QEvent::MouseMove, rowOf(to), view->viewport()->mapToGlobal(rowOf(to)),
                     Qt::NoButton, button, Qt::NoModifier);
    // sendEvent delivers at once and does not take ownership, so the event can live on the stack
    // and is handled before the release below.
    QApplication::sendEvent(view->viewport(), &move);
    QTest::mouseRelease(view->viewport(), button, {}, rowOf(to));
}

void belowTheEntries(ListWindow& w, Qt::MouseButton button) {
    QWidget* viewport = viewOf(w.files)->viewport();
    // Five pixels above the bottom edge lies under the last row only while the list is taller than
    // its entries. More files in Disk or a lower list could put a row there.
    QTest::mouseClick(viewport, button, {}, QPoint(10, viewport->height() - 5));
}

// Entries in the list's order: a, castle1, Castle2, dragon, Medivo1, zed.
const FileCase kSelectedCases[] = {
    {"RightClickOnAnotherEntry",
     [](ListWindow& w) { test::clickEntry(w.files, "Medivo1.j2l", Qt::RightButton); },
     "castle1.j2l", 0},
    {"MiddleClickOnAnotherEntry",
     [](ListWindow& w) { test::clickEntry(w.files, "Medivo1.j2l", Qt::MiddleButton); },
     "castle1.j2l", 0},
    {"RightDoubleClickOnAnotherEntry",
     [](ListWindow& w) {
         QListView* view = viewOf(w.files);
         // Row 3 is dragon.j2l: a is 0, castle1 is 1 and Castle2 is 2. A new file in Disk that
         // sorts before it would shift the target.
         QTest::mouseDClick(view->viewport(), Qt::RightButton, {},
                            view->visualRect(view->model()->index(3, 0)).center());
     },
     "castle1.j2l", 0},
    {"RightDragOverOtherEntries",
     [](ListWindow& w) { dragWith(w, Qt::RightButton, "dragon.j2l", "zed.j2l"); }, "castle1.j2l",
     0},
    {"RightClickBelowTheEntries", [](ListWindow& w) { belowTheEntries(w, Qt::RightButton); },
     "castle1.j2l", 0},
    {"LeftClickBelowTheEntries", [](ListWindow& w) { belowTheEntries(w, Qt::LeftButton); },
     "castle1.j2l", 0},
    {"LeftClickOnAnotherEntry", [](ListWindow& w) { test::clickEntry(w.files, "Medivo1.j2l"); },
     "Medivo1.j2l", 1},
    {"LeftClickOnTheSelectedEntry", [](ListWindow& w) { test::clickEntry(w.files, "castle1.j2l"); },
     "castle1.j2l", 1},
    {"CtrlClickOnTheSelectedEntry",
     [](ListWindow& w) {
         // The expected result shows that Ctrl does not toggle the entry off, as it would in a Qt
         // list with extended selection: it stays selected and Click comes as for a plain click.
         test::clickEntry(w.files, "castle1.j2l", Qt::LeftButton, Qt::ControlModifier);
     },
     "castle1.j2l", 1},
    {"ShiftClickOnAnotherEntry",
     [](ListWindow& w) { test::clickEntry(w.files, "zed.j2l", Qt::LeftButton, Qt::ShiftModifier); },
     "zed.j2l", 1},
    {"DoubleClickOnAnotherEntry",
     [](ListWindow& w) { test::doubleClickEntry(w.files, "dragon.j2l"); }, "dragon.j2l", 1},
    {"LeftDragToAnotherEntry",
     [](ListWindow& w) { dragWith(w, Qt::LeftButton, "castle1.j2l", "Medivo1.j2l"); },
     "Medivo1.j2l", 2},
    {"ArrowDown", [](ListWindow& w) { test::pressKey(w.files, Qt::Key_Down); }, "Castle2.j2l", 1},
    {"ArrowUp", [](ListWindow& w) { test::pressKey(w.files, Qt::Key_Up); }, "a.j2l", 1},
    {"ArrowUpTwiceStopsAtTheTop",
     [](ListWindow& w) {
         // From castle1 in row 1 the first press reaches a.j2l in row 0 and raises Click. The
         // second has nowhere to go and must raise none, so the total is 1 and not 2.
         test::pressKey(w.files, Qt::Key_Up);
         test::pressKey(w.files, Qt::Key_Up);
     },
     "a.j2l", 1},
    {"PageDown", [](ListWindow& w) { test::pressKey(w.files, Qt::Key_PageDown); }, "zed.j2l", 1},
    {"PageUp", [](ListWindow& w) { test::pressKey(w.files, Qt::Key_PageUp); }, "a.j2l", 1},
    {"Home", [](ListWindow& w) { test::pressKey(w.files, Qt::Key_Home); }, "a.j2l", 1},
    {"End", [](ListWindow& w) { test::pressKey(w.files, Qt::Key_End); }, "zed.j2l", 1},
    {"CtrlArrowDown",
     [](ListWindow& w) { test::pressKey(w.files, Qt::Key_Down, Qt::ControlModifier); },
     "Castle2.j2l", 1},
    {"TypedFirstLetter", [](ListWindow& w) { test::typeText(w.files, "m"); }, "Medivo1.j2l", 1},
    {"TypedLetterOfTheSelectedEntry", [](ListWindow& w) { test::typeText(w.files, "c"); },
     "Castle2.j2l", 1},
    {"TypedSameLetterTwiceComesRound", [](ListWindow& w) { test::typeText(w.files, "cc"); },
     "castle1.j2l", 2},
    {"TypedCapitalLetter", [](ListWindow& w) { test::typeText(w.files, "D"); }, "dragon.j2l", 1},
    {"TypedLetterOfTheOnlyEntryTwice", [](ListWindow& w) { test::typeText(w.files, "mm"); },
     "Medivo1.j2l", 1},
    {"TypedLetterOfNoEntry", [](ListWindow& w) { test::typeText(w.files, "q"); }, "castle1.j2l", 0},
    {"Space", [](ListWindow& w) { test::pressKey(w.files, Qt::Key_Space); }, "castle1.j2l", 0},
    {"CtrlSpace",
     [](ListWindow& w) { test::pressKey(w.files, Qt::Key_Space, Qt::ControlModifier); },
     "castle1.j2l", 0},
    {"ContextMenuKey", [](ListWindow& w) { test::pressKey(w.files, Qt::Key_Menu); }, "castle1.j2l",
     0},
    {"Escape", [](ListWindow& w) { test::pressKey(w.files, Qt::Key_Escape); }, "castle1.j2l", 0},
    {"CtrlA", [](ListWindow& w) { test::pressKey(w.files, Qt::Key_A, Qt::ControlModifier); },
     "castle1.j2l", 0},
    {"WheelDown", [](ListWindow& w) { test::wheelOver(w.files, -3); }, "castle1.j2l", 0},
    {"WheelUp", [](ListWindow& w) { test::wheelOver(w.files, 3); }, "castle1.j2l", 0},
    {"FocusAwayAndBack",
     [](ListWindow& w) {
         test::focusOn(w.other);
         test::focusOn(w.files);
     },
     "castle1.j2l", 0},
    {"TabAwayAndShiftTabBack",
     [](ListWindow& w) {
         // The second key goes to whichever widget has the focus by then, as Tab has moved it off
         // the file list. Qt reports Shift+Tab as Key_Backtab.
         QTest::keyClick(w.files.widget(), Qt::Key_Tab);
         QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
     },
     "castle1.j2l", 0},
};

class SelectedFileListTest : public ListInputTest,
                             public ::testing::WithParamInterface<FileCase> {};

TEST_P(SelectedFileListTest, HighlightFileNameAndClicksAgree) {
    const FileCase& c = GetParam();
    // castle1.j2l is a useful start: it has an entry above it for Up and Home, entries below it,
    // and a second name with the same first letter for the typing cases.
    test::selectFile(w->files, "castle1.j2l");
    ASSERT_EQ(w->clicks, 1);
    // The selection above raised a Click of its own. Both records are cleared, or that one would
    // be counted with the input's, and in the cases without events clickedNames would not be
    // empty.
    w->clicks = 0;
    w->clickedNames.clear();

    c.input(*w);

    EXPECT_EQ(w->files.fileName(), c.selected);
    // An ASSERT, since the row is used as an index into the list on the next line.
    ASSERT_GE(highlightedRow(w->files), 0) << "nothing highlighted";
    EXPECT_EQ(w->files.list(highlightedRow(w->files)), c.selected);
    // Arrow keys move from the focus mark. Had a right click moved the mark to Medivo1 while
    // castle1 stayed highlighted, the next Down would go to zed and not to Castle2.
    EXPECT_EQ(focusRow(w->files), highlightedRow(w->files)) << "the focus mark left the selection";
    EXPECT_EQ(w->clicks, c.clicks);
    // Each Click saw the list as it then stood; the last saw the selection.
    if (!w->clickedNames.empty()) {
        EXPECT_EQ(w->clickedNames.back(), c.selected);
    }
}

INSTANTIATE_TEST_SUITE_P(Inputs, SelectedFileListTest, ::testing::ValuesIn(kSelectedCases),
                         test::RowName());

// ---- File lists with nothing selected yet ----------------------------------

const FileCase kUnselectedCases[] = {
    {"RightClickOnAnEntry",
     [](ListWindow& w) { test::clickEntry(w.files, "dragon.j2l", Qt::RightButton); }, "", 0},
    {"MiddleClickOnAnEntry",
     [](ListWindow& w) { test::clickEntry(w.files, "dragon.j2l", Qt::MiddleButton); }, "", 0},
    {"LeftClickBelowTheEntries", [](ListWindow& w) { belowTheEntries(w, Qt::LeftButton); }, "", 0},
    {"WheelDown", [](ListWindow& w) { test::wheelOver(w.files, -2); }, "", 0},
    {"FocusIn", [](ListWindow& w) { test::focusOn(w.files); }, "", 0},
    {"ContextMenuKey", [](ListWindow& w) { test::pressKey(w.files, Qt::Key_Menu); }, "", 0},
    {"LeftClickOnAnEntry", [](ListWindow& w) { test::clickEntry(w.files, "dragon.j2l"); },
     "dragon.j2l", 1},
    {"TypedFirstLetter", [](ListWindow& w) { test::typeText(w.files, "z"); }, "zed.j2l", 1},
    {"End", [](ListWindow& w) { test::pressKey(w.files, Qt::Key_End); }, "zed.j2l", 1},
};

// A suite of its own although it uses the same FileCase: a table is bound to a whole suite, and
// these rows need a list that starts with nothing selected.
class UnselectedFileListTest : public ListInputTest,
                               public ::testing::WithParamInterface<FileCase> {};

TEST_P(UnselectedFileListTest, SelectsOnlyWhatThePrimaryButtonOrAKeyChooses) {
    const FileCase& c = GetParam();
    ASSERT_EQ(w->files.fileName(), "");
    c.input(*w);
    EXPECT_EQ(w->files.fileName(), c.selected);
    const int row = highlightedRow(w->files);
    // The row is tested before it is used, as -1 is no index. A null QString then stands for no
    // selection; Qt treats null and empty strings as equal.
    EXPECT_EQ(row < 0 ? QString() : w->files.list(row), c.selected);
    EXPECT_EQ(w->clicks, c.clicks);
}

INSTANTIATE_TEST_SUITE_P(Inputs, UnselectedFileListTest, ::testing::ValuesIn(kUnselectedCases),
                         test::RowName());

// Arrow keys on a list that has the focus but no selection select an entry
// and raise Click; which one is the toolkit's choice, but the highlight, the
// name and the event agree.
TEST_F(ListInputTest, ArrowKeyWithoutSelectionSelectsWhatItHighlights) {
    test::focusOn(w->files);
    test::pressKey(w->files, Qt::Key_Down);
    // Also guards clickedNames.back() below, which is undefined on an empty vector. The handler
    // adds a name with each count, so one Click means one name.
    ASSERT_EQ(w->clicks, 1);
    ASSERT_GE(highlightedRow(w->files), 0);
    EXPECT_EQ(w->files.fileName(), w->files.list(highlightedRow(w->files)));
    EXPECT_EQ(w->clickedNames.back(), w->files.fileName());
}

// ---- Directory lists --------------------------------------------------------

struct DirCase {
    const char* name;
    std::function<void(ListWindow&)> input;
    // Written with forward slashes and passed through platformPath() before it is compared with
    // the list's path.
    const char* path;        // afterwards, below the drive root
    // Kept apart from the path because the two can differ: a single click highlights sub while the
    // open folder is still game.
    const char* highlighted; // the entry's text
    int changes;
};

const DirCase kDirCases[] = {
    {"SingleClickOnASubfolder", [](ListWindow& w) { test::clickEntry(w.dirs, "sub"); }, "/game",
     "sub", 0},
    {"RightClickOnASubfolder",
     [](ListWindow& w) { test::clickEntry(w.dirs, "sub", Qt::RightButton); }, "/game", "game", 0},
    {"MiddleClickOnASubfolder",
     [](ListWindow& w) { test::clickEntry(w.dirs, "sub", Qt::MiddleButton); }, "/game", "game", 0},
    {"RightDoubleClickOnASubfolder",
     [](ListWindow& w) {
         QListView* view = viewOf(w.dirs);
         // The folder game has just one subfolder, and it stands in the last row, so the row count
         // is enough to find it.
         const QModelIndex last = view->model()->index(view->model()->rowCount() - 1, 0);
         QTest::mouseDClick(view->viewport(), Qt::RightButton, {}, view->visualRect(last).center());
     },
     "/game", "game", 0},
    {"RightClickThenEnter",
     [](ListWindow& w) {
         // The right click must leave the highlight on game. Return then acts on the folder that
         // is already open, so the path stays and no Change is raised; had the click selected sub,
         // Return would open it.
         test::clickEntry(w.dirs, "sub", Qt::RightButton);
         test::pressKey(w.dirs, Qt::Key_Return);
     },
     "/game", "game", 0},
    {"ArrowDown", [](ListWindow& w) { test::pressKey(w.dirs, Qt::Key_Down); }, "/game", "sub", 0},
    {"WheelDown", [](ListWindow& w) { test::wheelOver(w.dirs, -2); }, "/game", "game", 0},
    {"DoubleClickOnASubfolder", [](ListWindow& w) { test::openEntry(w.dirs, "sub"); }, "/game/sub",
     "sub", 1},
    {"SingleClickThenEnter",
     [](ListWindow& w) {
         test::clickEntry(w.dirs, "sub");
         test::pressKey(w.dirs, Qt::Key_Return);
     },
     "/game/sub", "sub", 1},
    {"ArrowDownThenEnter",
     [](ListWindow& w) {
         test::pressKey(w.dirs, Qt::Key_Down);
         // Key_Enter is the key on the number pad and Key_Return the main one. The case above uses
         // Return, so both are shown to open a folder.
         test::pressKey(w.dirs, Qt::Key_Enter);
     },
     "/game/sub", "sub", 1},
};

class DirListInputTest : public ListInputTest, public ::testing::WithParamInterface<DirCase> {};

TEST_P(DirListInputTest, OnlyADoubleClickOrEnterOpens) {
    const DirCase& c = GetParam();
    // Fixes the starting point, so that a case expecting /game afterwards proves that the input
    // opened nothing.
    ASSERT_EQ(w->dirs.path(), disk().root.path() + test::platformPath("/game"));
    c.input(*w);
    EXPECT_EQ(w->dirs.path(), disk().root.path() + test::platformPath(c.path));
    const int row = highlightedRow(w->dirs);
    ASSERT_GE(row, 0) << "nothing highlighted";
    EXPECT_EQ(viewOf(w->dirs)->model()->index(row, 0).data().toString(), c.highlighted);
    EXPECT_EQ(focusRow(w->dirs), row);
    EXPECT_EQ(w->dirChanges, c.changes);
}

INSTANTIATE_TEST_SUITE_P(Inputs, DirListInputTest, ::testing::ValuesIn(kDirCases), test::RowName());

// ---- Drive lists ------------------------------------------------------------

struct DriveCase {
    const char* name;
    std::function<void(ListWindow&)> input;
    // A flag and not the drive's text, because the table is built before main() runs, while the
    // folders and their paths exist only once SetUp has made the disk.
    bool onOther; // afterwards on the second drive
    int changes;
};

// A function for the same reason: the path differs from case to case. The label has to match the
// one SetUp gives the second volume.
QString otherText() { return disk().other.path() + " [OTHER]"; }

const DriveCase kDriveCases[] = {
    {"PopupPickOfTheDriveShown",
     [](ListWindow& w) { test::pickDrive(w.drives, disk().root.path()); }, false, 0},
    {"PopupPickOfAnotherDrive", [](ListWindow& w) { test::pickDrive(w.drives, otherText()); }, true,
     1},
    {"PopupOpenedAndClosedWithEscape",
     [](ListWindow& w) {
         QTest::mouseClick(w.drives.widget(), Qt::LeftButton);
         QWidget* popup = static_cast<QComboBox*>(w.drives.widget())->view();
         // In a lambda a failed ASSERT leaves only the lambda. The test is marked as failed but
         // goes on to its own checks.
         ASSERT_TRUE(QTest::qWaitForWindowExposed(popup->window()));
         QTest::keyClick(popup, Qt::Key_Escape);
     },
     false, 0},
    {"WheelUpAtTheFirstDrive", [](ListWindow& w) { test::wheelOver(w.drives, 1); }, false, 0},
    {"WheelDown", [](ListWindow& w) { test::wheelOver(w.drives, -1); }, true, 1},
    {"WheelDownThenUp",
     [](ListWindow& w) {
         // Each step is a real change: to the second drive, then back to the first. Change is
         // therefore expected twice although the drive ends up where it began.
         test::wheelOver(w.drives, -1);
         test::wheelOver(w.drives, 1);
     },
     false, 2},
    {"ArrowUpAtTheFirstDrive", [](ListWindow& w) { test::pressKey(w.drives, Qt::Key_Up); }, false,
     0},
    {"HomeAtTheFirstDrive", [](ListWindow& w) { test::pressKey(w.drives, Qt::Key_Home); }, false,
     0},
    {"ArrowDown", [](ListWindow& w) { test::pressKey(w.drives, Qt::Key_Down); }, true, 1},
    {"End", [](ListWindow& w) { test::pressKey(w.drives, Qt::Key_End); }, true, 1},
    {"ArrowDownAtTheLastDrive",
     [](ListWindow& w) {
         // With two drives the first press reaches the last one and raises Change. The second
         // cannot move further and must stay silent, so the count is 1.
         test::pressKey(w.drives, Qt::Key_Down);
         test::pressKey(w.drives, Qt::Key_Down);
     },
     true, 1},
    {"FocusInAndOut",
     [](ListWindow& w) {
         test::focusOn(w.drives);
         test::focusOn(w.other);
     },
     false, 0},
    {"RefreshKeepsTheDrive", [](ListWindow& w) { w.drives.refresh(); }, false, 0},
};

class DriveListInputTest : public ListInputTest, public ::testing::WithParamInterface<DriveCase> {};

TEST_P(DriveListInputTest, ChangeComesExactlyWhenTheDriveChanges) {
    const DriveCase& c = GetParam();
    // The drive shown at first is the one that holds the current folder. The cases at the first
    // drive, and the false in onOther, depend on it.
    ASSERT_EQ(w->drives.drive(), disk().root.path());
    c.input(*w);
    EXPECT_EQ(w->drives.drive(), c.onOther ? otherText() : disk().root.path());
    EXPECT_EQ(w->driveChanges, c.changes);
}

INSTANTIATE_TEST_SUITE_P(Inputs, DriveListInputTest, ::testing::ValuesIn(kDriveCases),
                         test::RowName());

// The program's own moves of the list raise nothing.
TEST_F(ListInputTest, DriveSetByTheProgramRaisesChangeOnlyWhenItChanges) {
    // The drive is already shown, so setting it again must raise nothing.
    w->drives.setDrive(disk().root.path());
    EXPECT_EQ(w->driveChanges, 0);
    // Takes a path and moves the list to its drive without raising Change. The check of the text
    // below proves that it did move and that the silence is not due to nothing happening.
    w->drives.showDriveOf(disk().other.path());
    EXPECT_EQ(w->driveChanges, 0);
    EXPECT_EQ(w->drives.drive(), otherText());
    // Unlike showDriveOf(), setDrive() raises Change when the drive is a different one. It is
    // different here only because of the silent move before it; the count of 1 belongs to this
    // call alone.
    w->drives.setDrive(disk().root.path());
    EXPECT_EQ(w->driveChanges, 1);
}

} // namespace
} // namespace lumiver
