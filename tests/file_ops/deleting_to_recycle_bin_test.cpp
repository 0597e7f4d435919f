// SPDX-License-Identifier: GPL-3.0-or-later
// Deleting on Windows: into the Recycle Bin, and where the shell would
// delete for good, the same question as on Linux. The shell is the tests'
// stand-in (support/recycle_bin.h), answering as each case says. Windows
// only.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

#include "file_ops/file_ops_helpers.h"
#include "platform/system/file_names.h"
#include "support/fixtures.h"
#include "support/printing.h"
#include "support/recycle_bin.h"
#include "support/user_input.h"
#include "windows/form1.h"

namespace lumiver {
namespace {

using test::readBytes;

// ERROR_ACCESS_DENIED as the shell reports a failed delete.
constexpr long kAccessDenied = long(0x80070005);
constexpr long kNotRegistered = long(0x80040154);

class DeletingToTheBin : public ::testing::Test {
protected:
    void SetUp() override {
        folder.addFile("castle1.j2l", 1500);
        folder.addFile("castle9.j2l", 300);
        folder.addFile("boss.mod", 700);
        folder.addFile("tiles.j2t", 900);
        test::enterFolder(folder.nativePath());
    }
    void TearDown() override { test::useTestRecycleBin(bin.path()); }

    void useShell(const test::ShellAnswers& answers) {
        test::useTestRecycleBin(bin.path(), answers);
    }

    QByteArray inBin(const QByteArray& name) const {
        return QFile::encodeName(bin.path()) + "/" + name;
    }

    test::GameFolder folder;
    QTemporaryDir bin;
    test::RecordingServices recorder;
};

TEST_F(DeletingToTheBin, TheDeletedLevelLeavesTheListAndWaitsInTheBin) {
    useShell({});
    const test::FileBytes bytes = readBytes(folder.nativePath() + "/castle1.j2l");
    Form1& form = test::showForm1();
    ASSERT_EQ(form.LevelCount.caption(), "2");

    test::deleteLevel(form, "castle1.j2l");

    EXPECT_TRUE(recorder.messages.isEmpty()) << recorder.messages.join("|").toStdString();
    EXPECT_FALSE(folder.exists("castle1.j2l"));
    EXPECT_EQ(readBytes(inBin("castle1.j2l")), bytes);
    EXPECT_EQ(form.LevelCount.caption(), "1");
    EXPECT_EQ(form.LevelName.text(), "");
    EXPECT_EQ(test::shellRecord().deletes, 1);
}

// Where the shell would not recycle, or cannot, nothing goes for good
// unasked: the question names the file and why, and keeps it by default.
struct Refusal {
    const char* name;
    test::ShellAnswers answers;
    const char* why; // words the question must hold
};

const Refusal kRefusals[] = {
    {"ShellWouldDeleteForGood", {false, 0, 0, false}, "does not take it"},
    {"NoShellOperation", {true, 0, kNotRegistered, false}, "cannot move files to the Recycle Bin"},
    {"ShellOperationNotImplemented", {true, 0, 0, true}, "cannot move files to the Recycle Bin"},
};

using test::PrintTo;

class RefusedByTheBin : public DeletingToTheBin,
                        public ::testing::WithParamInterface<std::tuple<Refusal, bool>> {};

TEST_P(RefusedByTheBin, AsksAndDeletesForGoodOnlyWhenTold) {
    const auto& [refusal, forGood] = GetParam();
    useShell(refusal.answers);
    const test::FileBytes bytes = readBytes(folder.nativePath() + "/castle1.j2l");
    Form1& form = test::showForm1();
    test::WindowView shown;
    test::QuestionSeen seen;

    test::deleteLevel(form, "castle1.j2l", [&] {
        shown = test::viewOf(form);
        test::answerNextQuestion(forGood ? test::Answer::Yes : test::Answer::No, &seen);
    });

    ASSERT_TRUE(seen.shown) << "no question was asked";
    EXPECT_EQ(seen.title, "Lumiver");
    QString text = seen.text;
    text.remove(QChar(0x2068)).remove(QChar(0x2069));
    EXPECT_TRUE(
        text.startsWith("The Recycle Bin cannot take '" + form.Text4.text() + "castle1.j2l': "))
        << text.toStdString();
    EXPECT_TRUE(text.contains(refusal.why)) << text.toStdString();
    EXPECT_TRUE(text.endsWith("Delete it for good, or keep it?")) << text.toStdString();
    EXPECT_EQ(seen.buttons, (QStringList{"Delete for good", "Keep"}));
    EXPECT_EQ(seen.defaultButton, "Keep");
    EXPECT_TRUE(recorder.messages.isEmpty()) << recorder.messages.join("|").toStdString();
    EXPECT_EQ(test::shellRecord().deletes, 0);
    EXPECT_FALSE(readBytes(inBin("castle1.j2l")).readable);
    if (!forGood) {
        EXPECT_EQ(readBytes(folder.nativePath() + "/castle1.j2l"), bytes);
        EXPECT_EQ(test::viewOf(form), shown);
        return;
    }
    EXPECT_FALSE(folder.exists("castle1.j2l"));
    EXPECT_TRUE(folder.exists("castle9.j2l"));
    EXPECT_EQ(form.Level.listCount(), 1);
    EXPECT_EQ(form.LevelCount.caption(), "1");
    EXPECT_EQ(form.LevelName.text(), "");
    EXPECT_EQ(form.Label15.caption(), "");
}

INSTANTIATE_TEST_SUITE_P(Refusals, RefusedByTheBin,
                         ::testing::Combine(::testing::ValuesIn(kRefusals), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "DeletedForGood" : "Kept");
                         });

// The removal for good looks again: a file put under the name while the
// question was up is not the one the user agreed to lose.
TEST_F(DeletingToTheBin, AFileReplacedWhileTheQuestionIsUpIsNotDeleted) {
    useShell(kRefusals[0].answers);
    Form1& form = test::showForm1();
    test::FileBytes replacement;
    test::QuestionSeen seen;

    test::deleteLevel(form, "castle1.j2l", [&] {
        test::answerNextQuestion(test::Answer::Yes, &seen, [&] {
            ASSERT_TRUE(QFile::remove(decodeName(folder.nativePath() + "/castle1.j2l")));
            folder.addFile("castle1.j2l", 4000);
            replacement = readBytes(folder.nativePath() + "/castle1.j2l");
        });
    });

    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(readBytes(folder.nativePath() + "/castle1.j2l"), replacement);
    EXPECT_EQ(recorder.messages,
              QStringList{"The file '" + isolatedName("castle1.j2l") +
                          "' has changed since it was selected. Nothing was deleted."});
    EXPECT_EQ(form.LevelCount.caption(), "2");
}

// A delete the shell tried and failed: the user hears why, in the words the
// program uses on Linux, and the file stays selected.
TEST_F(DeletingToTheBin, AFailedDeleteSaysWhyAndTheFileStaysSelected) {
    useShell({true, kAccessDenied, 0, false});
    Form1& form = test::showForm1();

    test::deleteLevel(form, "castle1.j2l");

    ASSERT_EQ(recorder.messages.size(), 1);
    QString text = recorder.messages.front();
    text.remove(QChar(0x2068)).remove(QChar(0x2069));
    EXPECT_EQ(text, "Cannot delete '" + form.Text4.text() + "castle1.j2l': Permission denied");
    EXPECT_TRUE(folder.exists("castle1.j2l"));
    EXPECT_EQ(form.LevelName.text(), "castle1.j2l");
    EXPECT_EQ(form.LevelCount.caption(), "2");
}

} // namespace
} // namespace lumiver
