// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QTest>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#include "file_ops/file_ops_helpers.h"
#include "platform/system/file_names.h"
#include "support/fixtures.h"
#if !defined(_WIN32)
#include "support/tmpfs.h"
#endif
#include "support/user_input.h"
#include "windows/form1.h"

namespace lumiver {
namespace {

using test::GameFolder;

// One kind of game file and the Quick Menu label that deletes its selection.
struct DeleteKind {
    const char* label;
    Label Form1::*action;
    FileListBox Form1::*list;
    Label Form1::*count;
    TextBox Form1::*name;
    Label Form1::*size;
    const char* message;
    QByteArray first, second; // two files of the kind in the game folder
    test::KindView test::WindowView::*shown;
};

const DeleteKind kKinds[] = {
    {"Level", &Form1::Label8, &Form1::Level, &Form1::LevelCount, &Form1::LevelName, &Form1::Label15,
     "Select A Level File First Please", "castle1.j2l", "Castle2.J2L", &test::WindowView::level},
    {"Music", &Form1::Label9, &Form1::Music, &Form1::MusicCount, &Form1::MusicName, &Form1::Label14,
     "Select A Music File First Please", "boss.mod", "intro.xm", &test::WindowView::music},
    {"Tileset", &Form1::Label10, &Form1::Tileset, &Form1::TileCount, &Form1::TileName,
     &Form1::Label13, "Select A Tileset File First Please", "jungle.j2t", "space.j2t",
     &test::WindowView::tileset},
};

test::KindView viewOfKind(Form1& form, const DeleteKind& k) {
    return test::viewOf(form.*k.list, form.*k.count, form.*k.name, form.*k.size);
}

const test::KindView& viewOf(const test::WindowView& window, const DeleteKind& k) {
    return window.*k.shown;
}

void selectIn(Form1& form, const DeleteKind& k, const QString& name) {
    test::selectFile(form.*k.list, form.*k.name, name);
}

const DeleteKind& kindOf(FileListBox Form1::*list) {
    return *std::find_if(std::begin(kKinds), std::end(kKinds),
                         [&](const DeleteKind& k) { return k.list == list; });
}

void PrintTo(const DeleteKind& k, std::ostream* os) { *os << k.label; }

// Clicks the action label for real, with the pointer already resting on it,
// so that whatever the hover feedback writes is written before the click.
void clickAction(Form1& form, const DeleteKind& k) {
    test::moveTo(form.*k.action);
    test::clickOn(form.*k.action);
}

class DeleteTest : public ::testing::TestWithParam<DeleteKind> {
protected:
    void SetUp() override {
        for (const DeleteKind& k : kKinds) {
            folder.addFile(k.first, 1500);
            folder.addFile(k.second, 2500);
        }
        folder.addFile("readme.txt", 10);
        test::enterFolder(folder.nativePath());
    }

    // Clicks the kind's label with nothing selected in its list: the kind's
    // message and nothing else, neither in the window nor on the disk.
    void expectOnlyTheKindsMessage(Form1& form, const DeleteKind& k) {
        const test::WindowView before = test::viewOf(form);
        const auto disk = test::folderContents(folder.nativePath());

        test::clickOn(form.*k.action);

        EXPECT_EQ(recorder.messages, QStringList{k.message});
        EXPECT_EQ(test::viewOf(form), before);
        EXPECT_EQ(test::folderContents(folder.nativePath()), disk);
    }

    GameFolder folder;
    test::RecordingServices recorder;
};

TEST_P(DeleteTest, DeletesTheSelectedFileAtOnceAndTouchesOnlyItsKind) {
    const DeleteKind& k = GetParam();
    Form1& form = test::showForm1();
    for (const DeleteKind& other : kKinds)
        selectIn(form, other, decodeName(other.first));
    test::moveTo(form.*k.action);
    const test::WindowView before = test::viewOf(form);

    test::clickOn(form.*k.action);

    EXPECT_TRUE(recorder.messages.isEmpty()) << recorder.messages.join("|").toStdString();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_FALSE(folder.exists(k.first));
    EXPECT_TRUE(folder.exists(k.second));
    const test::KindView after = viewOfKind(form, k);
    EXPECT_EQ(after.entries, QStringList{decodeName(k.second)});
    EXPECT_EQ(after.count, "1");
    EXPECT_EQ(after.name, "");
    EXPECT_EQ(after.size, "");
    EXPECT_EQ(after.selected, "");
    for (const DeleteKind& other : kKinds) {
        if (other.list == k.list)
            continue;
        SCOPED_TRACE(other.label);
        EXPECT_TRUE(folder.exists(other.first));
        EXPECT_EQ(viewOfKind(form, other), viewOf(before, other));
    }
    const test::WindowView now = test::viewOf(form);
    EXPECT_EQ(now.text2, before.text2);
    EXPECT_EQ(now.text4, before.text4);
    EXPECT_EQ(now.text1, before.text1);
    EXPECT_TRUE(folder.exists("readme.txt"));
}

TEST_P(DeleteTest, OnlyFileOfAKindLeavesAnEmptyListAndASecondClickOnlyAsks) {
    const DeleteKind& k = GetParam();
    ASSERT_EQ(::unlink((folder.nativePath() + "/" + k.second).constData()), 0);
    Form1& form = test::showForm1();
    ASSERT_EQ((form.*k.count).caption(), "1");
    selectIn(form, k, decodeName(k.first));

    clickAction(form, k);
    EXPECT_FALSE(folder.exists(k.first));
    EXPECT_EQ((form.*k.list).listCount(), 0);
    EXPECT_EQ((form.*k.count).caption(), "0");
    EXPECT_TRUE(recorder.messages.isEmpty());

    // The name box is empty now, so the same label only asks for a selection.
    expectOnlyTheKindsMessage(form, k);
}

TEST_P(DeleteTest, WithoutASelectionTheKindsMessageAndNothingElse) {
    const DeleteKind& k = GetParam();
    Form1& form = test::showForm1();
    // The other kinds have selections that must stay.
    for (const DeleteKind& other : kKinds) {
        if (other.list != k.list)
            selectIn(form, other, decodeName(other.second));
    }
    test::moveTo(form.*k.action);
    expectOnlyTheKindsMessage(form, k);
}

TEST_P(DeleteTest, CountIsTheReReadListsCountEvenWhenTheFolderChangedMeanwhile) {
    const DeleteKind& k = GetParam();
    Form1& form = test::showForm1();
    selectIn(form, k, decodeName(k.first));
    // Two files appear behind the program's back; the list still shows two.
    const QByteArray ext = k.first.mid(k.first.lastIndexOf('.'));
    folder.addFile("late1" + ext, 1);
    folder.addFile("late2" + ext, 1);
    ASSERT_EQ((form.*k.count).caption(), "2");

    clickAction(form, k);

    EXPECT_EQ((form.*k.list).listCount(), 3);
    EXPECT_EQ((form.*k.count).caption(), "3");
    EXPECT_TRUE(recorder.messages.isEmpty());
}

// Removed by another program after the selection: there is nothing of the
// selected file to delete. The user hears so, and the lists show the disk
// (each kind's list read again, every selection empty).
TEST_P(DeleteTest, FileAlreadyGoneSaysSoAndTheListsShowTheDisk) {
    const DeleteKind& k = GetParam();
    Form1& form = test::showForm1();
    for (const DeleteKind& other : kKinds)
        selectIn(form, other, decodeName(other.second));
    selectIn(form, k, decodeName(k.first));
    test::moveTo(form.*k.action);
    const test::WindowView before = test::viewOf(form);
    ASSERT_EQ(::unlink((folder.nativePath() + "/" + k.first).constData()), 0);

    test::clickOn(form.*k.action);

    EXPECT_EQ(recorder.messages,
              QStringList{"The file '" + isolatedName(decodeName(k.first)) +
                          "' has changed since it was selected. Nothing was deleted."});
    const test::KindView after = viewOfKind(form, k);
    EXPECT_EQ(after.entries, QStringList{decodeName(k.second)});
    EXPECT_EQ(after.count, "1");
    EXPECT_EQ(after.name, "");
    EXPECT_EQ(after.size, "");
    EXPECT_TRUE(folder.exists(k.second));
    for (const DeleteKind& other : kKinds) {
        if (other.list != k.list) {
            const test::KindView shown = viewOfKind(form, other);
            EXPECT_EQ(shown.entries, viewOf(before, other).entries) << other.label;
            EXPECT_EQ(shown.count, viewOf(before, other).count) << other.label;
            EXPECT_EQ(shown.name, "") << other.label;
        }
    }
    EXPECT_EQ(test::viewOf(form).text2, before.text2);
}

// The source folder is a medium that refuses every change: a folder without
// write permission, or for root (whom permissions do not stop) a read-only
// tmpfs.
#if !defined(_WIN32)
// A read-only medium is made with a tmpfs mount or the mode bits: Linux only.
TEST_P(DeleteTest, OnLinuxAFileOnAReadOnlyMediumStaysSelectedAndTheUserHearsWhy) {
    const DeleteKind& k = GetParam();
    const QByteArray medium = folder.addFolder("medium");
    std::optional<test::TmpfsMount> mount;
    if (test::runningAsRoot()) {
        mount.emplace(medium, "size=1m");
        if (!mount->ok())
            GTEST_SKIP() << "root ignores folder permissions, and " << mount->why();
    }
    for (const DeleteKind& other : kKinds) {
        for (const QByteArray& name : {other.first, other.second}) {
            test::addFileAt(medium, name, 700);
        }
    }
    int expected = EACCES;
    if (mount) {
        ASSERT_TRUE(mount->makeReadOnly()) << mount->why();
        expected = EROFS;
    } else {
        ASSERT_EQ(::chmod(medium.constData(), 0555), 0);
    }
    struct RestoreMode {
        QByteArray path;
        ~RestoreMode() { ::chmod(path.constData(), 0755); }
    } restore{medium};

    Form1& form = test::showForm1();
    test::openEntry(form.Dir1, "medium");
    ASSERT_EQ(form.Text4.text(), decodeName(medium) + "/");
    selectIn(form, k, decodeName(k.second));
    const auto disk = test::folderContents(medium);
    test::moveTo(form.*k.action);
    const test::WindowView before = test::viewOf(form);

    test::clickOn(form.*k.action);

    ASSERT_EQ(recorder.messages.size(), 1);
    const QString message = recorder.messages.front();
    EXPECT_TRUE(message.contains(decodeName(k.second))) << message.toStdString();
    EXPECT_TRUE(message.contains(std::strerror(expected))) << message.toStdString();
    EXPECT_EQ(test::folderContents(medium), disk);
    // Still on disk, so still listed, counted and selected, in the list too.
    const test::KindView after = viewOfKind(form, k);
    EXPECT_EQ(after, viewOf(before, k));
    EXPECT_EQ(after.selected, decodeName(k.second));
    EXPECT_EQ(after.name, decodeName(k.second));
    EXPECT_EQ(after.count, "2");
    EXPECT_EQ(test::viewOf(form), before);
}
#endif

INSTANTIATE_TEST_SUITE_P(Kinds, DeleteTest, ::testing::ValuesIn(kKinds),
                         [](const auto& info) { return std::string(info.param.label); });

// Names a shell, a wildcard or a lossy decoding would get wrong. Each is
// deleted as the exact entry the list shows; its look-alikes stay.
TEST(DeleteOddNames, EachNameDeletesExactlyItsOwnFile) {
    GameFolder folder;
    test::addOddNames(folder);
    test::enterFolder(folder.nativePath());
    test::RecordingServices recorder;
    Form1& form = test::showForm1();

    std::vector<QByteArray> expected = test::entriesOf(folder.nativePath());
    const auto survivorsBefore = test::folderContents(folder.nativePath());
    for (const test::OddName& o : test::kOddNames) {
        SCOPED_TRACE(testing::Message() << "name " << o.name.toPercentEncoding().constData());
        const DeleteKind& k = kindOf(o.list);
        const int countBefore = (form.*k.list).listCount();
        selectIn(form, k, decodeName(o.name));
        clickAction(form, k);
        EXPECT_TRUE(recorder.messages.isEmpty()) << recorder.messages.join("|").toStdString();
        recorder.messages.clear();
        std::erase(expected, o.name);
        EXPECT_EQ(test::entriesOf(folder.nativePath()), expected);
        EXPECT_EQ((form.*k.list).listCount(), countBefore - 1);
        EXPECT_EQ((form.*k.count).caption(), QString::number(countBefore - 1));
    }
    // The look-alikes are byte for byte what they were.
    for (const auto& [name, bytes] : survivorsBefore) {
        const bool isOdd = std::any_of(std::begin(test::kOddNames), std::end(test::kOddNames),
                                       [&](const test::OddName& o) { return o.name == name; });
        if (!isOdd) {
            EXPECT_EQ(test::readBytes(folder.nativePath() + "/" + name), bytes)
                << name.toPercentEncoding().constData();
        }
    }
    EXPECT_FALSE(folder.exists("pwned"));
}

} // namespace
} // namespace lumiver
