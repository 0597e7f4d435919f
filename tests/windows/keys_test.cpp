// SPDX-License-Identifier: GPL-3.0-or-later
// The keyboard's way to the actions, with real key presses on the real
// window: Delete in a file list, the kind's menu from the Menu key or
// Shift+F10, Ctrl+Q, F5; and the frame that shows which list or box has the
// focus, under more than one style.

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <gtest/gtest.h>
#include <string>
#include <tuple>

#include "file_ops/file_ops_helpers.h"
#include "platform/toolkit/application.h"
#include "source_pane/selection_details.h"
#include "support/fixtures.h"
#include "support/printing.h"
#include "support/raw_files.h"
#include "support/user_input.h"
#include "support/waiting.h"
#include "windows/form1.h"
#include "windows/kinds.h"

namespace lumiver {
namespace {

enum class Panel { Quick, Copy };

// A control of the window, for the rows of a table.
using ControlOf = Control& (*)(Form1&);
template <auto control> Control& on(Form1& form) { return form.*control; }

void showPanel(Form1& form, Panel panel) {
    test::chooseMenu(form, panel == Panel::Copy ? "Copy Menu" : "Quick Menu");
    ASSERT_EQ(form.Picture1.visible(), panel == Panel::Copy);
}

// A case folder with a level, a music file and a tileset, and a Trash of its
// own; the destination list stays on the folder above it.
class KeysTest : public test::CaseFolderWithTrash {
protected:
    void SetUp() override {
        CaseFolderWithTrash::SetUp();
        test::addFileAt(folder, "castle1.j2l", 2500);
        test::addFileAt(folder, "castle2.j2l", 3500);
        test::addFileAt(folder, "song.xm", 700);
        test::addFileAt(folder, "tiles.j2t", 900);
    }

    bool inFolder(const char* name) const { return games().exists(caseName + "/" + name); }
    bool inTrash(const char* name) const {
        return QFile::exists(decodeName(trash() + "/files/" + name));
    }

    test::RecordingServices recorder;
};

// ---------------------------------------------------------------------------
// Delete in a file list runs that kind's Delete action.

struct DeleteKey {
    const char* name;
    Kind kind;
    const char* selected; // selected with the arrow key first; none: nothing selected
    const char* message;  // what the action says; none: nothing
    const char* countAfter;
};

using test::PrintTo;

class DeleteKeyTest : public KeysTest, public ::testing::WithParamInterface<DeleteKey> {};

TEST_P(DeleteKeyTest, RunsTheKindsDeleteAction) {
    const DeleteKey& d = GetParam();
    const KindGroup& group = kindGroup(d.kind);
    Form1& form = show();
    FileListBox& list = form.*group.list;
    const QString countBefore = (form.*group.count).caption();
    if (d.selected) {
        test::pressKey(list, Qt::Key_Down);
        ASSERT_EQ((form.*group.name).text(), d.selected);
    }
    test::pressKey(list, Qt::Key_Delete);
    if (d.message)
        EXPECT_EQ(recorder.messages, QStringList{d.message});
    else
        EXPECT_TRUE(recorder.messages.isEmpty()) << recorder.messages.join("|").toStdString();
    EXPECT_EQ((form.*group.count).caption(), d.countAfter);
    EXPECT_EQ((form.*group.name).text(), "");
    if (d.selected) {
        EXPECT_FALSE(inFolder(d.selected));
        EXPECT_TRUE(inTrash(d.selected));
    } else {
        EXPECT_EQ(countBefore, d.countAfter);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, DeleteKeyTest,
    ::testing::Values(DeleteKey{"Level", Kind::Level, "castle1.j2l", nullptr, "1"},
                      DeleteKey{"Music", Kind::Music, "song.xm", nullptr, "0"},
                      DeleteKey{"Tileset", Kind::Tileset, "tiles.j2t", nullptr, "0"},
                      DeleteKey{"LevelWithNothingSelected", Kind::Level, nullptr,
                                "Select A Level File First Please", "2"},
                      DeleteKey{"TilesetWithNothingSelected", Kind::Tileset, nullptr,
                                "Select A Tileset File First Please", "1"}),
    test::RowName());

// Delete belongs to the file lists: in the directory list it deletes
// nothing, whatever is selected elsewhere.
TEST_F(KeysTest, DeleteInTheDirectoryListDeletesNothing) {
    Form1& form = show();
    test::selectFile(form.Level, "castle1.j2l");
    test::pressKey(form.Dir1, Qt::Key_Delete);
    EXPECT_TRUE(recorder.messages.isEmpty()) << recorder.messages.join("|").toStdString();
    EXPECT_TRUE(inFolder("castle1.j2l"));
    EXPECT_EQ(form.LevelName.text(), "castle1.j2l");
}

// ---------------------------------------------------------------------------
// The kind's menu, opened from the keyboard.

struct KindMenu {
    const char* name;
    Kind kind;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    QStringList captions;
};

QMenu* openMenu() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }

// The menu a key asked for, once it is up: a key pressed just after long
// work ended may reach the window a moment later on a loaded machine. On the
// offscreen platform being up includes the activation that a shown popup gets
// through the event loop (Windows and X11 show popups without activating
// them); a user's next key comes after it. A key sent before it closes the
// menu first, and the activation then arrives for the hidden menu and leaves
// the main window without the keyboard.
QMenu* awaitedMenu() {
    test::waitUntil([] { return openMenu() != nullptr; });
    QMenu* menu = openMenu();
    if (menu && QGuiApplication::platformName() == u"offscreen") {
        EXPECT_TRUE(test::waitUntil(
            [menu] { return QGuiApplication::focusWindow() == menu->windowHandle(); }));
    }
    return openMenu();
}

QStringList captionsOf(const QMenu& menu) {
    QStringList captions;
    for (const QAction* action : menu.actions())
        captions << action->text();
    return captions;
}

class KindMenuTest : public KeysTest, public ::testing::WithParamInterface<KindMenu> {};

TEST_P(KindMenuTest, OffersTheKindsActionsFromTheKeyboardOnly) {
    const KindMenu& m = GetParam();
    Form1& form = show();
    FileListBox& list = form.*kindGroup(m.kind).list;
    test::pressKey(list, m.key, m.modifiers);
    QMenu* menu = openMenu();
    ASSERT_NE(menu, nullptr) << "no menu opened";
    EXPECT_TRUE(QTest::qWaitForWindowExposed(menu));
    EXPECT_EQ(captionsOf(*menu), m.captions);
    QTest::keyClick(menu, Qt::Key_Escape);
    EXPECT_EQ(openMenu(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), list.widget());

    // A right click still opens nothing.
    test::clickEntry(list, list.list(0), Qt::RightButton);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

const QStringList kLevelMenu = {"Launch Level In JCS", "Launch Level In Jazz2", "Copy <Level> File",
                                "Delete Level"};
const QStringList kMusicMenu = {"Play Music File", "Copy <Music> File", "Delete Music File"};
const QStringList kTilesetMenu = {"Copy <Tileset> File", "Delete Tileset"};

INSTANTIATE_TEST_SUITE_P(
    Kinds, KindMenuTest,
    ::testing::Values(KindMenu{"LevelsByTheMenuKey", Kind::Level, Qt::Key_Menu, {}, kLevelMenu},
                      KindMenu{"LevelsByShiftF10", Kind::Level, Qt::Key_F10, Qt::ShiftModifier,
                               kLevelMenu},
                      KindMenu{"MusicByTheMenuKey", Kind::Music, Qt::Key_Menu, {}, kMusicMenu},
                      KindMenu{"TilesetsByShiftF10", Kind::Tileset, Qt::Key_F10, Qt::ShiftModifier,
                               kTilesetMenu}),
    test::RowName());

// A command of the menu, chosen with the arrow keys and Return, runs what
// its label's click runs.
TEST_F(KeysTest, TheMenusDeleteAndCopyDoWhatTheirLabelsDo) {
    Form1& form = show();
    test::pressKey(form.Level, Qt::Key_Down);
    ASSERT_EQ(form.LevelName.text(), "castle1.j2l");
    test::pressKey(form.Level, Qt::Key_Menu);
    ASSERT_NE(awaitedMenu(), nullptr);
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(openMenu(), Qt::Key_Down);
    QTest::keyClick(openMenu(), Qt::Key_Return);
    EXPECT_TRUE(recorder.messages.isEmpty()) << recorder.messages.join("|").toStdString();
    EXPECT_FALSE(inFolder("castle1.j2l"));
    EXPECT_TRUE(inTrash("castle1.j2l"));
    EXPECT_EQ(form.LevelCount.caption(), "1");

    // The copy goes to the destination list's folder, as the label's does.
    test::pressKey(form.Music, Qt::Key_Down);
    ASSERT_EQ(form.MusicName.text(), "song.xm");
    test::pressKey(form.Music, Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_NE(awaitedMenu(), nullptr);
    QTest::keyClick(openMenu(), Qt::Key_Down);
    QTest::keyClick(openMenu(), Qt::Key_Down);
    QTest::keyClick(openMenu(), Qt::Key_Return);
    const QByteArray copy = games().nativePath() + "/song.xm";
    ASSERT_EQ(recorder.messages.size(), 1);
    EXPECT_TRUE(recorder.messages[0].contains("was copied successfully"))
        << recorder.messages[0].toStdString();
    EXPECT_EQ(test::readBytes(copy), test::readBytes(folder + "/song.xm"));
    test::removeEntry(copy);
}

// ---------------------------------------------------------------------------
// Ctrl+Q quits wherever the focus is and whichever panel shows.

struct QuitKey {
    const char* name;
    ControlOf focused;
    Panel panel;
};

class QuitKeyTest : public KeysTest, public ::testing::WithParamInterface<QuitKey> {};

TEST_P(QuitKeyTest, CtrlQRunsQuitProgram) {
    Form1& form = show();
    showPanel(form, GetParam().panel);
    test::pressKey(GetParam().focused(form), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_TRUE(Application::hasEnded());
    EXPECT_FALSE(form.topLevel()->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Focus, QuitKeyTest,
                         ::testing::Values(QuitKey{"InTheDirectoryList", on<&Form1::Dir1>,
                                                   Panel::Quick},
                                           QuitKey{"InALevelList", on<&Form1::Level>, Panel::Quick},
                                           QuitKey{"InTheDestinationListUnderTheCopyMenu",
                                                   on<&Form1::Dir2>, Panel::Copy}),
                         test::RowName());

// ---------------------------------------------------------------------------
// F5 reads every list again.

TEST_F(KeysTest, F5ReadsTheListsAndCountsAgainKeepingWhatIsStillThere) {
    Form1& form = show();
    test::selectFile(form.Level, "castle1.j2l");
    test::selectFile(form.Music, "song.xm");
    ASSERT_EQ(form.Label15.caption(), sizeText(2500));
    // Another program changes the folders meanwhile.
    test::addFileAt(folder, "castle1.j2l.new", 1);
    ASSERT_TRUE(test::removeEntry(folder + "/castle1.j2l"));
    test::addFileAt(folder, "castle1.j2l", 9000);
    ASSERT_TRUE(test::removeEntry(folder + "/song.xm"));
    test::addFileAt(folder, "carrot1.j2l", 10);
    ASSERT_TRUE(test::makeFolder(folder + "/Episode"));
    const QByteArray target = games().nativePath() + "/Copies-" + caseName;
    ASSERT_TRUE(test::makeFolder(target));
    EXPECT_EQ(form.LevelCount.caption(), "2");

    test::pressKey(form.Tileset, Qt::Key_F5);
    EXPECT_TRUE(recorder.messages.isEmpty()) << recorder.messages.join("|").toStdString();
    EXPECT_EQ(form.LevelCount.caption(), "3");
    EXPECT_EQ(form.Level.list(0), "carrot1.j2l");
    EXPECT_EQ(form.MusicCount.caption(), "0");
    EXPECT_EQ(form.TileCount.caption(), "1");
    // The selected level is still there: still selected, its size now.
    EXPECT_EQ(form.Level.fileName(), "castle1.j2l");
    EXPECT_EQ(form.LevelName.text(), "castle1.j2l");
    EXPECT_EQ(form.Label15.caption(), sizeText(9000));
    // The music file is gone, and so is what showed it.
    EXPECT_EQ(form.MusicName.text(), "");
    EXPECT_EQ(form.Label14.caption(), "");
    // The directory lists show the new folders.
    showPanel(form, Panel::Copy);
    test::clickEntry(form.Dir1, "Episode");
    test::clickEntry(form.Dir2, decodeName("Copies-" + caseName));
    EXPECT_EQ(form.Dir1.path(), normalizeDirectory(decodeName(folder)));
    test::removeEntry(target);
}

// ---------------------------------------------------------------------------
// The focus frame: the focused list or box shows a frame in the selection
// colour along its edge, under each style, and loses it with the focus.

struct FocusFrameCase {
    const char* name;
    ControlOf control;
    Panel panel;
};

class FocusFrameTest
    : public KeysTest,
      public ::testing::WithParamInterface<std::tuple<FocusFrameCase, const char*>> {
protected:
    void SetUp() override {
        styleName = std::get<1>(GetParam());
        QStyle* style = QStyleFactory::create(styleName);
        if (!style)
            GTEST_SKIP() << "no style " << styleName << " here";
        previous = QApplication::style()->name();
        QApplication::setStyle(style);
        KeysTest::SetUp();
    }
    void TearDown() override {
        KeysTest::TearDown();
        if (!previous.isEmpty())
            QApplication::setStyle(previous);
    }

    // The colour halfway down the control's left edge, one pixel in.
    static QColor edge(const Control& control) {
        const QImage shot = control.widget()->grab().toImage();
        return shot.pixelColor(1, shot.height() / 2);
    }

    const char* styleName = "";
    QString previous;
};

TEST_P(FocusFrameTest, ShowsOnTheFocusedControlOnly) {
    const FocusFrameCase& f = std::get<0>(GetParam());
    Form1& form = show();
    showPanel(form, f.panel);
    Control& control = f.control(form);
    const QColor frame = form.surface()->palette().color(QPalette::Highlight);
    test::focusOn(form.Text2);
    ASSERT_NE(QApplication::focusWidget(), control.widget());
    EXPECT_NE(edge(control), frame);
    test::focusOn(control);
    ASSERT_EQ(QApplication::focusWidget(), control.widget());
    EXPECT_EQ(edge(control), frame);
    QTest::keyClick(control.widget(), Qt::Key_Tab);
    ASSERT_NE(QApplication::focusWidget(), control.widget());
    EXPECT_NE(edge(control), frame);
}

INSTANTIATE_TEST_SUITE_P(
    Controls, FocusFrameTest,
    ::testing::Combine(
        ::testing::Values(FocusFrameCase{"SourceFolderList", on<&Form1::Dir1>, Panel::Quick},
                          FocusFrameCase{"SourceDriveList", on<&Form1::Drive1>, Panel::Quick},
                          FocusFrameCase{"LevelList", on<&Form1::Level>, Panel::Quick},
                          FocusFrameCase{"SourceDirectoryText", on<&Form1::Text4>, Panel::Quick},
                          FocusFrameCase{"LevelNameBox", on<&Form1::LevelName>, Panel::Quick},
                          FocusFrameCase{"DestinationList", on<&Form1::Dir2>, Panel::Copy},
                          FocusFrameCase{"DestinationDirectoryText", on<&Form1::Text1>,
                                         Panel::Copy}),
        ::testing::Values("Fusion", "Windows", "Adwaita-Dark")),
    [](const auto& info) {
        std::string style = std::get<1>(info.param);
        std::erase(style, '-');
        return std::string(std::get<0>(info.param).name) + "Under" + style;
    });

} // namespace
} // namespace lumiver
