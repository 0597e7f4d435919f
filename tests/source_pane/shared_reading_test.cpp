// SPDX-License-Identifier: GPL-3.0-or-later
// Opening a folder in Dir1 points the three file lists at it together: they
// read it in one pass between them, and each shows exactly the entries its
// own pattern takes. Re-pointing at the folder shown reads nothing.
#include <QDir>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/system/file_names.h"
#include "support/fixtures.h"
#if !defined(_WIN32)
// The folder's openings are counted by inotify: on Linux only.
#include "support/folder_opens.h"
#endif
#include "support/list_contents.h"
#include "support/printing.h"
#include "support/raw_files.h"
#include "support/user_input.h"
#include "windows/form1.h"

namespace lumiver {
namespace {

// One folder's content, made in "game" beside the starting folder.
struct FolderCase {
    const char* name;
    std::vector<const char*> files;
    std::vector<const char*> folders;
    // Symbolic links: name, then target (relative to the folder).
    std::vector<std::pair<const char*, const char*>> links;
    QStringList levels, music, tilesets;
};
using test::PrintTo;

class SharedReadingTest : public ::testing::TestWithParam<FolderCase> {
protected:
    void SetUp() override {
        root.addFile("start.j2l");
        game = root.addFolder("game");
        test::enterFolder(root.nativePath());
    }
    Form1& openGame() {
        Form1& form = test::showForm1();
        test::openEntry(form.Dir1, "game");
        EXPECT_EQ(form.Dir1.path(), root.path() + test::platformPath("/game"));
        return form;
    }
    // The starting folder's entry in Dir1's chain of open folders.
    QString rootName() const { return root.path().section(kSeparator, -1); }
    test::GameFolder root;
    QByteArray game;
    test::RecordingServices recorder;
};

TEST_P(SharedReadingTest, OneReadingGivesEachListItsOwnEntries) {
    const FolderCase& c = GetParam();
#if defined(_WIN32)
    if (!c.links.empty())
        GTEST_SKIP() << "a symbolic link made under Wine is not listed as a file; to be seen on "
                        "Windows itself";
#endif
    for (const char* f : c.files)
        root.addFile(QByteArray("game/") + f, 10);
    for (const char* d : c.folders)
        root.addFolder(QByteArray("game/") + d);
    for (const auto& [name, target] : c.links)
        ASSERT_EQ(test::makeLink(target, game + "/" + name), "");

#if !defined(_WIN32)
    test::FolderOpens opens(game);
#endif
    Form1& form = openGame();
#if !defined(_WIN32)
    // One pass of the new folder gives Dir1 its subfolders and the three
    // lists their files.
    EXPECT_EQ(opens.take(), 1);
#endif
    EXPECT_EQ(test::listedNames(form.Level), c.levels);
    EXPECT_EQ(test::listedNames(form.Music), c.music);
    EXPECT_EQ(test::listedNames(form.Tileset), c.tilesets);
    EXPECT_EQ(form.LevelCount.caption(), QString::number(c.levels.size()));
    EXPECT_EQ(form.MusicCount.caption(), QString::number(c.music.size()));
    EXPECT_EQ(form.TileCount.caption(), QString::number(c.tilesets.size()));
    EXPECT_TRUE(recorder.messages.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Folders, SharedReadingTest,
    ::testing::Values(
        FolderCase{"MixedCaseNamesOfEveryKind",
                   {"castle.J2L", "Arena.j2l", "b.Mod", "c.S3M", "d.xm", "e.IT", "f.j2b", "t.J2T",
                    "readme.txt", "j2l", "x.j2l.bak"},
                   {},
                   {},
                   {"Arena.j2l", "castle.J2L"},
                   {"b.Mod", "c.S3M", "d.xm", "e.IT", "f.j2b"},
                   {"t.J2T"}},
        FolderCase{"FoldersNamedLikeGameFilesAreLeftOut",
                   {"real.j2l", "real.it"},
                   {"folder.j2l", "folder.mod", "folder.j2t"},
                   {},
                   {"real.j2l"},
                   {"real.it"},
                   {}},
        FolderCase{
            "LinksCountAsWhatTheyPointAt",
            {"target.txt"},
            {"sub"},
            {{"to-file.j2l", "target.txt"}, {"to-folder.j2t", "sub"}, {"gone.it", "nothing"}},
            {"to-file.j2l"},
            {"gone.it"},
            {}},
        FolderCase{"HiddenNamesAreLeftOut",
                   {".hidden.j2l", ".x.it", "shown.j2t"},
                   {},
                   {},
                   {},
                   {},
                   {"shown.j2t"}},
        FolderCase{"PatternsMatchOnlyAtTheNameEnd",
                   {"a.j2lx", "b.j2", "xj2l", "c.it.j2l", "d.S3m", "e.xm~", "f.mod.txt"},
                   {},
                   {},
                   {"c.it.j2l"},
                   {"d.S3m"},
                   {}},
        FolderCase{"NothingMatches", {"readme.txt", "setup.exe"}, {"Tiles"}, {}, {}, {}, {}}),
    test::RowName());

class SharedReadingFixture : public SharedReadingTest {};

TEST_F(SharedReadingFixture, ReadingIsNotKeptFromOneOpeningToTheNext) {
    root.addFile("game/first.j2l");
    Form1& form = openGame();
    ASSERT_EQ(test::listedNames(form.Level), QStringList{"first.j2l"});
    root.addFile("game/second.j2l");
    root.addFile("game/second.it");
    test::openEntry(form.Dir1, rootName());
    test::openEntry(form.Dir1, "game");
    EXPECT_EQ(test::listedNames(form.Level), (QStringList{"first.j2l", "second.j2l"}));
    EXPECT_EQ(test::listedNames(form.Music), QStringList{"second.it"});
    EXPECT_EQ(form.LevelCount.caption(), "2");
}

TEST_F(SharedReadingFixture, RepointingAtTheFolderShownReadsNothing) {
    root.addFile("game/castle.j2l");
    root.addFile("game/boss.j2b");
    Form1& form = openGame();
    test::selectFile(form.Level, "castle.j2l");
#if !defined(_WIN32)
    test::FolderOpens opens(game);
#endif
    // A file that appears now is not listed: nothing is read again.
    root.addFile("game/later.j2l");
    for (int i = 0; i < 20; ++i) {
        test::moveToSurface(form, 4390, 1000 + i * 10);
        test::moveToSurface(form, 60, 3450 + i * 10);
    }
    test::pressKey(form.Dir1, Qt::Key_Down);
    test::focusOn(form.Level);
#if !defined(_WIN32)
    EXPECT_EQ(opens.take(), 0);
#endif
    EXPECT_EQ(test::listedNames(form.Level), QStringList{"castle.j2l"});
    EXPECT_EQ(form.Level.fileName(), "castle.j2l");
    EXPECT_EQ(form.LevelName.text(), "castle.j2l");
}

TEST_F(SharedReadingFixture, TheFolderGoneItsParentOpensWithItsOwnFiles) {
    root.addFile("game/castle.j2l");
    Form1& form = openGame();
    ASSERT_EQ(form.Level.listCount(), 1);
    // Gone while shown: the parent opens, and the lists show the parent's
    // files, not anything kept from the folder that went.
    ASSERT_TRUE(test::removeEntry(game + "/castle.j2l"));
    ASSERT_TRUE(QDir().rmdir(decodeName(game)));
    test::openEntry(form.Dir1, rootName());
    EXPECT_EQ(form.Dir1.path(), root.path());
    EXPECT_EQ(test::listedNames(form.Level), QStringList{"start.j2l"});
    EXPECT_TRUE(recorder.messages.isEmpty());
}

} // namespace
} // namespace lumiver
