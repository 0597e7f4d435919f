// SPDX-License-Identifier: GPL-3.0-or-later
// A folder read begins on the interface thread and, when it goes on for more
// than a moment, moves with its open folder to long work's thread. The lists
// must show every entry once, whether the read moved halfway or not, and the
// three file lists still share one pass.
#include <QAbstractItemModel>
#include <QListView>
#include <QTest>
#include <chrono>
#include <gtest/gtest.h>

#include "platform/directory_reader.h"
#include "support/fixtures.h"
#include "support/folder_opens.h"
#include "support/list_contents.h"
#include "support/user_input.h"
#include "windows/form1.h"

namespace lumiver {
namespace {

QString numbered(const char* stem, int n, const char* suffix) {
    return QString("%1%2%3").arg(stem).arg(n, 4, 10, QChar('0')).arg(suffix);
}

struct HandOffCase {
    const char* name;
    std::chrono::nanoseconds inPlace;
};

class FolderReadHandOffTest : public ::testing::TestWithParam<HandOffCase> {
protected:
    void SetUp() override {
        root.addFile("start.j2l");
        game = root.addFolder("game");
        test::enterFolder(root.nativePath());
    }
    void TearDown() override { setFolderReadInPlaceTime(std::chrono::milliseconds(10)); }
    test::GameFolder root;
    QByteArray game;
    test::RecordingServices recorder;
};

// Enough entries that a read which moves after its first few hundred still
// has most of the folder, and the file lists' pass too, left to read there.
constexpr int kEach = 400;

TEST_P(FolderReadHandOffTest, EveryEntryIsShownOnceAndTheListsShareOnePass) {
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
    setFolderReadInPlaceTime(GetParam().inPlace);

    test::FolderOpens opens(game);
    test::openEntry(form.Dir1, "game");
    ASSERT_EQ(form.Dir1.path(), root.path() + "/game");
    EXPECT_EQ(opens.take(), 2);
    EXPECT_EQ(test::listedNames(form.Level), levels);
    EXPECT_EQ(test::listedNames(form.Music), music);
    EXPECT_EQ(test::listedNames(form.Tileset), tilesets);
    EXPECT_EQ(form.LevelCount.caption(), QString::number(kEach));
    const QStringList rows = test::shownRows(form.Dir1);
    ASSERT_GE(rows.size(), kEach);
    EXPECT_EQ(rows.mid(rows.size() - kEach), folders);
    EXPECT_TRUE(recorder.messages.isEmpty());

    // The read of a subfolder moves, or not, in the same way.
    test::openEntry(form.Dir1, folders.back());
    EXPECT_EQ(form.Dir1.path(), root.path() + "/game/" + folders.back());
    EXPECT_EQ(form.Level.listCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Reads, FolderReadHandOffTest,
    ::testing::Values(HandOffCase{"MovedToLongWorkHalfway", std::chrono::nanoseconds(0)},
                      HandOffCase{"ReadWhollyInPlace", std::chrono::seconds(60)}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace lumiver
