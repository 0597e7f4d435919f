// SPDX-License-Identifier: GPL-3.0-or-later
// The folder every action works in is the one whose contents the window
// shows. A game folder or destination replaced by a link to another folder
// after it was read must not lead an action into that other folder.

#include <QListView>
#include <QStringList>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>

#include "file_ops/file_ops_helpers.h"
#include "platform/system/file_names.h"
#include "support/fixtures.h"
#include "support/printing.h"
#include "support/raw_files.h"
#include "windows/form1.h"

namespace lumiver {
namespace {

using test::GameFolder;

// The entries a directory list shows, top to bottom.
QStringList shownFolders(DirListBox& dir) {
    auto* view = static_cast<QListView*>(dir.widget());
    QStringList out;
    for (int r = 0; r < view->model()->rowCount(); ++r)
        out << view->model()->index(r, 0).data().toString();
    return out;
}

// Selects by a real click; the list's own Click handler fills the name box.
void pick(FileListBox& list, TextBox& name, const QString& entry) {
    test::selectFile(list, name, entry);
}

// Opens a folder in a directory list as the user does: its drive's root
// first, then each folder on the way down, each by a double-click. A window
// left over from an earlier case in the same process comes to the folder the
// same way.
void openByClicks(DirListBox& dir, const QByteArray& path) {
    const QString shown = test::shownPath(path);
    const QString root = normalizeDirectory(rootOf(shown));
    test::openEntry(dir, root);
    for (const QString& part : shown.mid(root.size()).split(kSeparator, Qt::SkipEmptyParts))
        test::openEntry(dir, part);
    ASSERT_EQ(dir.path(), shown);
}

// The window, showing the game folder and, for a copy, the chosen destination.
Form1& showWindow(const QByteArray& game, const QByteArray* destination) {
    Form1& form = test::showForm1();
    openByClicks(form.Dir1, game);
    if (destination) {
        test::chooseMenu(form, "Copy Menu");
        openByClicks(form.Dir2, *destination);
    }
    return form;
}

void click(Label& action) {
    test::moveTo(action);
    test::clickOn(action);
}

// Beside the game folder stand a folder with files of the same names but
// other contents, and a second destination. Inside the game folder is the
// destination the user picks.
class FolderIdentityTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = top.nativePath();
        game = top.addFolder("game");
        other = top.addFolder("other");
        otherDest = top.addFolder("other-dest");
        dest = game + "/dest";
        ASSERT_TRUE(test::makeFolder(dest));
        test::addFileAt(game, "castle1.j2l", 1500);
        test::addFileAt(game, "castle2.j2l", 2500);
        test::addFileAt(game, "boss.mod", 3000);
        test::addFileAt(game, "jungle.j2t", 4000);
        test::addFileAt(other, "castle1.j2l", 7777);
        test::addFileAt(other, "boss.mod", 8888);
        test::addFileAt(other, "jungle.j2t", 9999);
        test::addFileAt(other, "only-here.j2l", 10);
        ASSERT_TRUE(test::makeFolder(otherDest + "/inside-other"));
        // Windows renames no folder that is a process's working folder; the
        // window opens the game folder by clicks either way.
#if defined(_WIN32)
        test::enterFolder(root);
#else
        test::enterFolder(game);
#endif
    }

    // The game folder moves aside and a link to the other folder takes its name.
    void swapGameFolder() {
        ASSERT_TRUE(test::renameEntry(game, root + "/game-moved"));
        ASSERT_EQ(test::makeLink(other, game), "");
    }

    // The chosen destination moves aside and a link to the other one takes its name.
    void swapDestination() {
        ASSERT_TRUE(test::renameEntry(dest, game + "/dest-moved"));
        ASSERT_EQ(test::makeLink(otherDest, dest), "");
    }

    using Manifest = std::vector<std::pair<QByteArray, test::FileBytes>>;
    Manifest manifestOfOthers() const {
        Manifest all = test::folderContents(other);
        for (auto& entry : test::folderContents(otherDest))
            all.emplace_back("other-dest/" + entry.first, entry.second);
        for (const QByteArray& sub : test::entriesOf(otherDest))
            all.emplace_back("other-dest/" + sub + "/", test::FileBytes{});
        return all;
    }

    GameFolder top;
    QByteArray root, game, other, otherDest, dest;
    test::RecordingServices recorder;
};

// One action taken after the folder it works in was replaced.
struct SwappedRow {
    const char* name;
    bool destination; // the destination was replaced, not the game folder
    bool copyMenu;    // works from the Copy Menu panel
    // Selects what the action needs (before the swap).
    std::function<void(Form1&)> select;
    // The user's action after the swap.
    std::function<void(Form1&)> act;
};

using test::PrintTo;

const SwappedRow kSwapped[] = {
    {"DeleteLevel", false, false, [](Form1& f) { pick(f.Level, f.LevelName, "castle1.j2l"); },
     [](Form1& f) { click(f.Label8); }},
    {"DeleteMusic", false, false, [](Form1& f) { pick(f.Music, f.MusicName, "boss.mod"); },
     [](Form1& f) { click(f.Label9); }},
    {"DeleteTileset", false, false, [](Form1& f) { pick(f.Tileset, f.TileName, "jungle.j2t"); },
     [](Form1& f) { click(f.Label10); }},
    {"SizeOfALevel", false, false, [](Form1&) {},
     [](Form1& f) { test::clickEntry(f.Level, "castle1.j2l"); }},
    {"CopyLevelFromIt", false, true, [](Form1& f) { pick(f.Level, f.LevelName, "castle1.j2l"); },
     [](Form1& f) { click(f.Label20); }},
    {"CopyMusicIntoIt", true, true, [](Form1& f) { pick(f.Music, f.MusicName, "boss.mod"); },
     [](Form1& f) { click(f.Label18); }},
    {"CopyTilesetIntoIt", true, true, [](Form1& f) { pick(f.Tileset, f.TileName, "jungle.j2t"); },
     [](Form1& f) { click(f.Label19); }},
};

class SwappedFolder : public FolderIdentityTest,
                      public ::testing::WithParamInterface<SwappedRow> {};

TEST_P(SwappedFolder, NothingOutsideTheShownFolderIsTouchedAndTheWindowShowsTheTruth) {
#if defined(_WIN32)
    // The action under Wine finds the folder gone, not changed, and touches
    // nothing; the case itself needs the link followed.
    GTEST_SKIP() << "a folder link made under Wine is not followed as a folder; to be seen on "
                    "Windows itself";
#endif
    const SwappedRow& r = GetParam();
    Form1& form = showWindow(game, r.copyMenu ? &dest : nullptr);
    if (r.copyMenu) {
        ASSERT_EQ(form.Text1.text(), test::shownFolder(dest));
    }
    r.select(form);
    const QString folderText = r.destination ? form.Text1.text() : form.Text4.text();
    const Manifest others = manifestOfOthers();
    const auto shownBefore = test::folderContents(game);
    const auto destBefore = test::folderContents(dest);

    if (r.destination)
        swapDestination();
    else
        swapGameFolder();
    r.act(form);

    EXPECT_EQ(manifestOfOthers(), others) << "the other folder was touched";
    const QByteArray moved = r.destination ? game : root + "/game-moved";
    if (r.destination) {
        EXPECT_EQ(test::folderContents(game + "/dest-moved"), destBefore);
    } else {
        EXPECT_EQ(test::folderContents(moved), shownBefore) << "the folder shown was changed";
    }
    ASSERT_EQ(recorder.messages.size(), 1) << recorder.messages.join("|").toStdString();
    const QString message = recorder.messages.front();
    EXPECT_TRUE(message.contains("'" + isolatedName(folderText) + "' has changed"))
        << message.toStdString();

    if (r.destination) {
        // The destination list shows what the folder under that name holds now,
        // and a second copy goes there knowingly.
        EXPECT_TRUE(shownFolders(form.Dir2).contains("inside-other"));
        EXPECT_EQ(form.Text1.text(), folderText);
        r.act(form);
        EXPECT_EQ(recorder.messages.size(), 2);
        EXPECT_TRUE(recorder.messages.back().contains("was copied successfully"))
            << recorder.messages.back().toStdString();
        EXPECT_EQ(test::entriesOf(otherDest).size(), 2u);
    } else {
        // The lists show the folder that the path names now, as opening it does.
        test::KindView level =
            test::viewOf(form.Level, form.LevelCount, form.LevelName, form.Label15);
        EXPECT_EQ(level.entries, (QStringList{"castle1.j2l", "only-here.j2l"}));
        EXPECT_EQ(level.count, "2");
        EXPECT_EQ(form.MusicCount.caption(), "1");
        EXPECT_EQ(form.TileCount.caption(), "1");
        for (TextBox* name : {&form.LevelName, &form.MusicName, &form.TileName})
            EXPECT_EQ(name->text(), "");
        for (Label* size : {&form.Label15, &form.Label14, &form.Label13})
            EXPECT_EQ(size->caption(), "");
        EXPECT_EQ(form.Text4.text(), folderText);
        EXPECT_FALSE(shownFolders(form.Dir1).contains("dest"));
    }
}

INSTANTIATE_TEST_SUITE_P(Actions, SwappedFolder, ::testing::ValuesIn(kSwapped), test::RowName());

// The game folder removed while shown: every list and count shows that it
// holds nothing now, and the message says the folder is gone.
struct GoneRow {
    const char* name;
    bool copyMenu;
    std::function<void(Form1&)> select;
    std::function<void(Form1&)> act;
};

const GoneRow kGone[] = {
    {"DeleteLevel", false, [](Form1& f) { pick(f.Level, f.LevelName, "castle1.j2l"); },
     [](Form1& f) { click(f.Label8); }},
    {"DeleteMusic", false, [](Form1& f) { pick(f.Music, f.MusicName, "boss.mod"); },
     [](Form1& f) { click(f.Label9); }},
    {"CopyLevel", true, [](Form1& f) { pick(f.Level, f.LevelName, "castle1.j2l"); },
     [](Form1& f) { click(f.Label20); }},
};

class GoneFolder : public FolderIdentityTest, public ::testing::WithParamInterface<GoneRow> {};

TEST_P(GoneFolder, AllListsAndCountsShowItAndTheMessageSaysSo) {
    const GoneRow& r = GetParam();
    Form1& form = showWindow(game, r.copyMenu ? &dest : nullptr);
    r.select(form);
    ASSERT_EQ(form.MusicCount.caption(), "1");
    const QString folderText = form.Text4.text();
    // Gone with everything in it, the destination inside included.
    ASSERT_TRUE(test::renameEntry(game, root + "/game-gone"));
    const auto goneBefore = test::folderContents(root + "/game-gone");

    r.act(form);

    EXPECT_EQ(test::folderContents(root + "/game-gone"), goneBefore);
    ASSERT_EQ(recorder.messages.size(), 1) << recorder.messages.join("|").toStdString();
    const QString message = recorder.messages.front();
    EXPECT_TRUE(message.contains("'" + isolatedName(folderText) + "' is gone"))
        << message.toStdString();
    EXPECT_TRUE(message.contains(std::strerror(ENOENT))) << message.toStdString();
    for (FileListBox* list : {&form.Level, &form.Music, &form.Tileset})
        EXPECT_EQ(list->listCount(), 0);
    for (Label* count : {&form.LevelCount, &form.MusicCount, &form.TileCount})
        EXPECT_EQ(count->caption(), "0");
    for (TextBox* name : {&form.LevelName, &form.MusicName, &form.TileName})
        EXPECT_EQ(name->text(), "");
    EXPECT_FALSE(shownFolders(form.Dir1).contains("dest"));
}

INSTANTIATE_TEST_SUITE_P(Actions, GoneFolder, ::testing::ValuesIn(kGone), test::RowName());

} // namespace
} // namespace lumiver
