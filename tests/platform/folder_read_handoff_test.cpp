// SPDX-License-Identifier: GPL-3.0-or-later
// A folder is read on its volume's worker and handed back to the lists. The
// lists must show every entry once, from one pass of the folder that the
// folder list and the three file lists share.
#include <QAbstractItemModel>
#include <QListView>
#include <QTest>
#include <gtest/gtest.h>

#include "support/fixtures.h"
#if !defined(_WIN32)
// The folder's openings are counted by inotify: on Linux only.
#include "support/folder_opens.h"
#endif
#include "support/list_contents.h"
#include "support/user_input.h"
#include "windows/form1.h"

namespace lumiver {
namespace {

QString numbered(const char* stem, int n, const char* suffix) {
    return QString("%1%2%3").arg(stem).arg(n, 4, 10, QChar('0')).arg(suffix);
}

class FolderReadHandOffTest : public ::testing::Test {
protected:
    void SetUp() override {
        root.addFile("start.j2l");
        game = root.addFolder("game");
        test::enterFolder(root.nativePath());
    }
    test::GameFolder root;
    QByteArray game;
    test::RecordingServices recorder;
};

// Enough entries that a read reports its progress several times on the way.
constexpr int kEach = 400;

TEST_F(FolderReadHandOffTest, EveryEntryIsShownOnceFromOnePass) {
    QStringList levels, music, tilesets, folders;
    for (int i = 0; i < kEach; ++i) {
        levels << numbered("level", i, ".j2l");
        music << numbered("song", i, ".it");
        tilesets << numbered("tiles", i, ".j2t");
        folders << numbered("dir", i, "");
        root.addFile("game/" + levels.back().toUtf8());
        root.addFile("game/" + music.back().toUtf8());
        root.addFile("game/" + tilesets.back().toUtf8());
        root.addFolder("game/" + folders.back().toUtf8());
    }
    Form1& form = test::showForm1();

#if !defined(_WIN32)
    test::FolderOpens opens(game);
#endif
    test::openEntry(form.Dir1, "game");
    ASSERT_EQ(form.Dir1.path(), root.path() + test::platformPath("/game"));
#if !defined(_WIN32)
    EXPECT_EQ(opens.take(), 1);
#endif
    EXPECT_EQ(test::listedNames(form.Level), levels);
    EXPECT_EQ(test::listedNames(form.Music), music);
    EXPECT_EQ(test::listedNames(form.Tileset), tilesets);
    EXPECT_EQ(form.LevelCount.caption(), QString::number(kEach));
    const QStringList rows = test::shownRows(form.Dir1);
    ASSERT_GE(rows.size(), kEach);
    EXPECT_EQ(rows.mid(rows.size() - kEach), folders);
    EXPECT_TRUE(recorder.messages.isEmpty());

    // The read of a subfolder goes the same way.
    test::openEntry(form.Dir1, folders.back());
    EXPECT_EQ(form.Dir1.path(), root.path() + test::platformPath("/game/") + folders.back());
    EXPECT_EQ(form.Level.listCount(), 0);
}

} // namespace
} // namespace lumiver
