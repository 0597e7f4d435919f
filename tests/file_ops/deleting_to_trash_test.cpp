// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QFile>
#include <QTest>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "file_ops/file_ops_helpers.h"
#include "platform/system/file_names.h"
#include "support/fixtures.h"
#include "support/printing.h"
#include "support/tmpfs.h"
#include "windows/form1.h"

namespace lumiver {
namespace {

using test::entriesOf;
using test::readBytes;

// Deletes levels through the real window and checks what happened on disk, in the trash and in the
// lists. The base fixture gives a case its own folder and trash, and this one adds three files to
// it. The first tests follow a delete that the trash accepts. RefusedByTheTrash then mounts a
// small volume inside the folder and spoils its trash, so that the same click leads to a question.
// Those tests arm the answer before the click, then compare the volume and the window with
// snapshots taken earlier.
class DeletingToTrash : public test::CaseFolderWithTrash {
protected:
    void SetUp() override {
        // The base call comes first because it creates the case's folder and sets `folder`, which
        // the paths below are built from.
        CaseFolderWithTrash::SetUp();
        test::addFileAt(folder, "castle1.j2l", 1500);
        test::addFileAt(folder, "castle2.j2l", 2500);
        test::addFileAt(folder, "boss.mod", 700);
    }

    bool exists(const QByteArray& name) const {
        struct stat st {};
        // lstat does not follow links, so a link whose target is missing still counts as existing.
        return ::lstat((folder + "/" + name).constData(), &st) == 0;
    }

    // Collects the program's plain messages. The question about deleting for good does not land
    // here: tests answer it through answerNextQuestion and still expect this list to be empty.
    test::RecordingServices recorder;
};

TEST_F(DeletingToTrash, TheDeletedLevelLeavesTheListAndWaitsInTheTrash) {
    // Read before the delete, so that the copy in the trash can be compared with it byte for byte.
    const test::FileBytes bytes = readBytes(folder + "/castle1.j2l");
    Form1& form = show();
    ASSERT_EQ(form.LevelCount.caption(), "2");

    test::deleteLevel(form, "castle1.j2l");

    EXPECT_TRUE(recorder.messages.isEmpty()) << recorder.messages.join("|").toStdString();
    EXPECT_EQ(form.Level.listCount(), 1);
    EXPECT_EQ(form.Level.list(0), "castle2.j2l");
    EXPECT_EQ(form.LevelCount.caption(), "1");
    EXPECT_EQ(form.LevelName.text(), "");
    EXPECT_EQ(form.Label15.caption(), "");
    EXPECT_FALSE(exists("castle1.j2l"));
    EXPECT_EQ(readBytes(trash() + "/files/castle1.j2l"), bytes);
    const test::FileBytes info = readBytes(trash() + "/info/castle1.j2l.trashinfo");
    EXPECT_TRUE(info.bytes.startsWith("[Trash Info]\nPath=")) << info.bytes.constData();
    // The folder in front of the name differs from run to run, so the end of the Path line is
    // matched together with the start of the line after it.
    EXPECT_TRUE(info.bytes.contains("/castle1.j2l\nDeletionDate=")) << info.bytes.constData();
    EXPECT_TRUE(exists("castle2.j2l"));
    EXPECT_TRUE(exists("boss.mod"));
}

// The trash has to keep two files called castle1.j2l apart. They have different sizes, 1500 and
// 999 bytes, so a mix-up or an overwrite shows in the comparison.
TEST_F(DeletingToTrash, ALevelOfTheSameNameDeletedFromAnotherFolderDoesNotReplaceTheFirst) {
    const test::FileBytes first = readBytes(folder + "/castle1.j2l");
    const QByteArray other = folder + "/other";
    // Made before the window opens, so that the source list already has the folder when it is
    // double-clicked.
    ASSERT_EQ(::mkdir(other.constData(), 0755), 0);
    test::addFileAt(other, "castle1.j2l", 999);
    const test::FileBytes second = readBytes(other + "/castle1.j2l");
    Form1& form = show();
    test::deleteLevel(form, "castle1.j2l");
    test::openEntry(form.Dir1, "other");
    ASSERT_EQ(form.LevelCount.caption(), "1");

    test::deleteLevel(form, "castle1.j2l");

    EXPECT_TRUE(recorder.messages.isEmpty()) << recorder.messages.join("|").toStdString();
    EXPECT_EQ(form.LevelCount.caption(), "0");
    EXPECT_EQ(entriesOf(other), std::vector<QByteArray>{});
    EXPECT_EQ(readBytes(trash() + "/files/castle1.j2l"), first);
    // The number goes before the extension: the second castle1.j2l is stored as castle1.2.j2l, and
    // its info file takes the same stem.
    EXPECT_EQ(readBytes(trash() + "/files/castle1.2.j2l"), second);
    EXPECT_EQ(entriesOf(trash() + "/info"),
              (std::vector<QByteArray>{"castle1.2.j2l.trashinfo", "castle1.j2l.trashinfo"}));
    const test::FileBytes info = readBytes(trash() + "/info/castle1.2.j2l.trashinfo");
    // The info file keeps the original path and name, not the numbered one, since that is where a
    // restore has to put the file back.
    EXPECT_TRUE(info.bytes.contains("/other/castle1.j2l\n")) << info.bytes.constData();
}

// Where no trash can take the level, nothing goes for good unasked: a
// question under the title "Lumiver" names the file and why, and the user
// deletes it for good or keeps it. Each case is a medium (a small tmpfs) in
// the case folder, whose trash is spoilt as another user or program could
// spoil it; the home trash is on another volume.
struct Refusal {
    const char* name;
    // A plain function pointer, so the lambdas in the table capture nothing. A failed ASSERT
    // inside one leaves that lambda alone, and the test carries on with the failure recorded.
    void (*spoil)(const QByteArray& medium);
    const char* why; // words the question must hold
};

const Refusal kRefusals[] = {
    {"TrashMadeByAnotherUser",
     [](const QByteArray& medium) {
         // The 0 in .Trash-0 is the user id, so these cases expect to run as root, which the chown
         // to another id needs as well.
         ASSERT_EQ(::mkdir((medium + "/.Trash-0").constData(), 0777), 0);
         ASSERT_EQ(::chown((medium + "/.Trash-0").constData(), 65534, 65534), 0);
     },
     "/.Trash-0' belongs to another user"},
    {"TrashIsALink",
     [](const QByteArray& medium) {
         ASSERT_EQ(::mkdir((medium + "/shared").constData(), 0777), 0);
         // The relative target resolves inside the medium to a real folder, so the refusal comes
         // from the link itself and not from a missing target.
         ASSERT_EQ(::symlink("shared", (medium + "/.Trash-0").constData()), 0);
     },
     "/.Trash-0' is a link"},
    {"SharedTrashNotStickyAndOwnTrashAFile",
     [](const QByteArray& medium) {
         ASSERT_EQ(::mkdir((medium + "/.Trash").constData(), 0777), 0);
         // mkdir's mode is cut down by the umask, while chmod sets exactly 0777, writable by
         // everyone but without the sticky bit. The plain file named .Trash-0 then blocks the
         // second choice too, and the question has to give both reasons.
         ASSERT_EQ(::chmod((medium + "/.Trash").constData(), 0777), 0);
         test::addFileAt(medium, ".Trash-0", 3);
     },
     "/.Trash' is not sticky, and the trash folder "},
    {"SharedTrashALinkAndOwnTrashALink",
     [](const QByteArray& medium) {
         // The target has the sticky bit, so being a link is what counts against .Trash here.
         ASSERT_EQ(::mkdir((medium + "/shared").constData(), 01777), 0);
         ASSERT_EQ(::symlink("shared", (medium + "/.Trash").constData()), 0);
         ASSERT_EQ(::symlink("shared", (medium + "/.Trash-0").constData()), 0);
     },
     "/.Trash' is a link, and the trash folder "},
    {"FullVolume",
     [](const QByteArray& medium) {
         // A sound private trash, parent folder first, built while there is still room. Once the
         // filler has used up the space, lack of room is the one thing left to refuse the level.
         for (const char* part : {"/.Trash-0", "/.Trash-0/files", "/.Trash-0/info"})
             ASSERT_EQ(::mkdir((medium + part).constData(), 0700), 0);
         test::fillUp(medium + "/filler");
     },
     "/.Trash-0' cannot take it: No space left on device"},
};

using test::PrintTo;

class RefusedByTheTrash : public DeletingToTrash {
protected:
    // The case folder's medium with two levels.
    void SetUp() override {
        DeletingToTrash::SetUp();
        medium = folder + "/medium";
        ASSERT_EQ(::mkdir(medium.constData(), 0755), 0);
        // The mount point has to exist by now, and the levels are added after the mount, because
        // files put there earlier would be hidden beneath it. The small size lets the FullVolume
        // case fill it quickly.
        mount.emplace(medium, "size=256k");
        if (!mount->ok())
            GTEST_SKIP() << mount->why();
        test::addFileAt(medium, "castle1.j2l", 3000);
        test::addFileAt(medium, "castle9.j2l", 300);
        levelBytes = readBytes(medium + "/castle1.j2l");
    }

    // The medium, spoilt; the window shows it.
    Form1& showMedium(const Refusal& refusal) {
        refusal.spoil(medium);
        Form1& form = show();
        test::openEntry(form.Dir1, "medium");
        EXPECT_EQ(form.LevelCount.caption(), "2");
        // Taken after the spoiling, so the damaged trash and any filler belong to the expected
        // contents.
        before = test::folderContents(medium);
        return form;
    }

    void expectAsked(const test::QuestionSeen& seen, const Refusal& refusal) {
        // A failure here returns from this helper but not from the test that called it.
        ASSERT_TRUE(seen.shown) << "no question was asked";
        EXPECT_EQ(seen.title, "Lumiver");
        QString text = seen.text;
        // U+2068 and U+2069 are invisible marks that isolate the text direction of a name. Without
        // them the wording can be compared as plain text.
        text.remove(QChar(0x2068)).remove(QChar(0x2069));
        const QString file = decodeName(medium) + "/castle1.j2l";
        EXPECT_TRUE(text.startsWith("The Trash cannot take '" + file + "': "))
            << text.toStdString();
        EXPECT_TRUE(text.contains(refusal.why)) << text.toStdString();
        EXPECT_TRUE(text.endsWith("Delete it for good, or keep it?")) << text.toStdString();
        EXPECT_EQ(seen.buttons, (QStringList{"Delete for good", "Keep"}));
        EXPECT_EQ(seen.defaultButton, "Keep");
    }

    // Kept: the level, every byte of the medium and the whole window as they were.
    void expectKept(Form1& form, const test::WindowView& shown) {
        EXPECT_EQ(readBytes(medium + "/castle1.j2l"), levelBytes);
        EXPECT_EQ(test::folderContents(medium), before);
        EXPECT_EQ(test::viewOf(form), shown);
        EXPECT_TRUE(recorder.messages.isEmpty()) << recorder.messages.join("|").toStdString();
    }

    QByteArray medium;
    // Optional because the mount can be made only once SetUp has created its folder. It is
    // released with the fixture, after TearDown has discarded the window.
    std::optional<test::TmpfsMount> mount;
    test::FileBytes levelBytes;
    std::vector<std::pair<QByteArray, test::FileBytes>> before;
};

class EachRefusal : public RefusedByTheTrash,
                    public ::testing::WithParamInterface<std::tuple<Refusal, bool>> {};

// Runs once for each pair of refusal and answer: five refusals times two answers make ten cases.
TEST_P(EachRefusal, AsksAndDeletesForGoodOnlyWhenTold) {
    const auto& [refusal, forGood] = GetParam();
    Form1& form = showMedium(refusal);
    test::WindowView shown;
    test::QuestionSeen seen;

    test::deleteLevel(form, "castle1.j2l", [&] {
        // The snapshot is taken with the level selected and the pointer on the label, so
        // afterwards it differs only by what the click did. The answer is armed here because the
        // click does not return until the box is closed.
        shown = test::viewOf(form);
        test::answerNextQuestion(forGood ? test::Answer::Yes : test::Answer::No, &seen);
    });

    expectAsked(seen, refusal);
    if (!forGood) {
        expectKept(form, shown);
        return;
    }
    EXPECT_TRUE(recorder.messages.isEmpty()) << recorder.messages.join("|").toStdString();
    std::vector<std::pair<QByteArray, test::FileBytes>> after = before;
    // The expected contents are the earlier snapshot less the one level, so a changed trash
    // folder, filler or neighbouring level fails the comparison.
    std::erase_if(after, [](const auto& entry) { return entry.first == "castle1.j2l"; });
    EXPECT_EQ(test::folderContents(medium), after);
    EXPECT_EQ(form.Level.listCount(), 1);
    EXPECT_EQ(form.Level.list(0), "castle9.j2l");
    EXPECT_EQ(form.LevelCount.caption(), "1");
    EXPECT_EQ(form.LevelName.text(), "");
    EXPECT_EQ(form.Label15.caption(), "");
    // The level must not have been moved to the home trash on the other volume either.
    EXPECT_EQ(entriesOf(trash() + "/files"), std::vector<QByteArray>{});
}

INSTANTIATE_TEST_SUITE_P(Refusals, EachRefusal,
                         ::testing::Combine(::testing::ValuesIn(kRefusals), ::testing::Bool()),
                         [](const auto& info) {
                             // Joins both parameters into one test name, such as FullVolumeKept.
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "DeletedForGood" : "Kept");
                         });

// The box's own ways out keep the file: Escape, Return on its default
// button, and a close request.
struct WayOut {
    const char* name;
    test::Answer answer;
};

class BoxWayOut : public RefusedByTheTrash, public ::testing::WithParamInterface<WayOut> {};

TEST_P(BoxWayOut, KeepsTheFile) {
    // One kind of refusal is enough here, since what varies is how the box is left.
    Form1& form = showMedium(kRefusals[0]);
    test::WindowView shown;
    test::QuestionSeen seen;

    test::deleteLevel(form, "castle1.j2l", [&] {
        shown = test::viewOf(form);
        test::answerNextQuestion(GetParam().answer, &seen);
    });

    expectAsked(seen, kRefusals[0]);
    expectKept(form, shown);
}

INSTANTIATE_TEST_SUITE_P(Ways, BoxWayOut,
                         ::testing::Values(WayOut{"Escape", test::Answer::Escape},
                                           WayOut{"Return", test::Answer::Return},
                                           WayOut{"CloseRequest", test::Answer::Close}),
                         test::RowName());

// The removal for good looks again: a file put under the name while the
// question was up is not the one the user agreed to lose.
TEST_F(RefusedByTheTrash, AFileReplacedWhileTheQuestionIsUpIsNotDeleted) {
    Form1& form = showMedium(kRefusals[0]);
    test::FileBytes replacement;
    test::QuestionSeen seen;

    test::deleteLevel(form, "castle1.j2l", [&] {
        // The inner function swaps the file while the box is open, before Yes is given. The new
        // file has 4000 bytes against the old 3000, so the two cannot be confused.
        test::answerNextQuestion(test::Answer::Yes, &seen, [&] {
            ::unlink((medium + "/castle1.j2l").constData());
            test::addFileAt(medium, "castle1.j2l", 4000);
            replacement = readBytes(medium + "/castle1.j2l");
        });
    });

    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(readBytes(medium + "/castle1.j2l"), replacement);
    EXPECT_EQ(recorder.messages,
              QStringList{"The file '" + isolatedName("castle1.j2l") +
                          "' has changed since it was selected. Nothing was deleted."});
    EXPECT_EQ(form.LevelCount.caption(), "2");
    // The replacement is still counted, but the selection is gone, so another Delete needs a fresh
    // choice.
    EXPECT_EQ(form.LevelName.text(), "");
}

// The other two Delete actions ask the same, for their own kind.
TEST_F(RefusedByTheTrash, EveryKindsDeleteAsks) {
    Form1& form = showMedium(kRefusals[1]);
    // Added after the window has read the folder, so both lists need the refresh below before the
    // files can be clicked.
    test::addFileAt(medium, "boss.mod", 500);
    test::addFileAt(medium, "tiles.j2t", 700);
    form.Music.refresh();
    form.Tileset.refresh();
    struct Row {
        FileListBox& list;
        TextBox& name;
        Label& action;
        QString file;
    };
    const Row rows[] = {{form.Music, form.MusicName, form.Label9, "boss.mod"},
                        {form.Tileset, form.TileName, form.Label10, "tiles.j2t"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file.toStdString());
        test::clickEntry(row.list, row.file);
        ASSERT_EQ(row.name.text(), row.file);
        test::QuestionSeen seen;
        // Armed anew in each round, before the click that opens the box.
        test::answerNextQuestion(test::Answer::Yes, &seen);
        test::clickOn(row.action);
        ASSERT_TRUE(seen.shown);
        EXPECT_TRUE(seen.text.contains(row.file)) << seen.text.toStdString();
        struct stat st {};
        // A nonzero result from lstat means that nothing is left under the name, not even a link.
        EXPECT_NE(::lstat((medium + "/" + encodeName(row.file)).constData(), &st), 0);
        EXPECT_EQ(row.list.listCount(), 0);
        EXPECT_EQ(row.name.text(), "");
    }
    EXPECT_TRUE(recorder.messages.isEmpty()) << recorder.messages.join("|").toStdString();
}

} // namespace
} // namespace lumiver
