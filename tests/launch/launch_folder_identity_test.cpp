// SPDX-License-Identifier: GPL-3.0-or-later
// What the launch actions start is the game folder's own: the folder the
// lists read. A game folder replaced by a link to another folder (with its
// own editor, game and a level of the same name) after it was read must not
// lead a launch into that other folder.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QListView>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>

#include "platform/system/file_names.h"
#include "support/fixtures.h"
#include "support/printing.h"
#include "support/processes.h"
#include "support/raw_files.h"
#include "support/stand_ins.h"
#include "support/user_input.h"
#include "support/waiting.h"
#include "windows/form1.h"

namespace lumiver {
namespace {

using test::realPath;
using test::writeFile;

using test::waitUntil;

// Which action the user takes, and what it starts in an unchanged folder.
struct LaunchRow {
    const char* name;
    Label Form1::*label;
    FileListBox Form1::*list; // where the user selects `selected`
    QByteArray selected;
    QByteArray startedTag;    // the stand-in that starts, in the game folder
    QByteArray firstArgument; // before the selected name; empty: none
    bool namesTheFullPath;    // the one argument is the file's full path
    bool windowsPrograms;     // the folders hold JCS.exe and Jazz2.exe for wine
};

using test::PrintTo;

#if defined(_WIN32)
// Windows starts the folder's own JCS.exe and Jazz2.exe; a music file goes to
// the desktop's player, which the launching tests for Windows cover.
const LaunchRow kRows[] = {
    {"LevelInJcs", &Form1::Label1, &Form1::Level, "castle1.j2l", "game-JCS", {}, false, false},
    {"LevelInJazz2", &Form1::Label4, &Form1::Level, "castle1.j2l", "game-Jazz2", {}, false, false},
};
#else
const LaunchRow kRows[] = {
    {"LevelInJcs", &Form1::Label1, &Form1::Level, "castle1.j2l", "game-JCS", {}, false, false},
    {"LevelInJazz2", &Form1::Label4, &Form1::Level, "castle1.j2l", "game-Jazz2", {}, false, false},
    {"LevelInJcsExeThroughWine", &Form1::Label1, &Form1::Level, "castle1.j2l", "wine", "./JCS.exe",
     false, true},
    {"LevelInJazz2ExeThroughWine", &Form1::Label4, &Form1::Level, "castle1.j2l", "wine",
     "./Jazz2.exe", false, true},
    {"MusicFileInItsPlayer",
     &Form1::Label2,
     &Form1::Music,
     "boss.mod",
     "xdg-open",
     {},
     true,
     false},
};
#endif

// Under one root: the game folder and another folder, each with its own
// stand-in editor and game, a level of the same name and a music file; a bin
// folder with stand-ins for wine and the desktop's opener first on the PATH;
// and the records every stand-in leaves, outside both folders.
class LaunchFolderIdentityTest : public ::testing::TestWithParam<LaunchRow> {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        root = realPath(QFile::encodeName(tmp.path()));
        game = root + "/game";
        other = root + "/other";
        bin = root + "/bin";
        records = root + "/records";
        for (const QByteArray& dir : {game, other, bin, records})
            ASSERT_TRUE(test::makeFolder(dir));
        const LaunchRow& r = GetParam();
        for (const QByteArray& folder : {game, other}) {
            const QByteArray owner = folder.mid(folder.lastIndexOf('/') + 1);
            for (const char* program : {"JCS", "Jazz2"}) {
                if (r.windowsPrograms) {
                    ASSERT_TRUE(writeFile(folder + "/" + program + ".exe", "MZ", 0644));
                } else {
                    ASSERT_TRUE(
                        standIn(folder + "/" + test::programFile(program), owner + "-" + program));
                }
            }
            ASSERT_TRUE(writeFile(folder + "/castle1.j2l", owner, 0644));
            ASSERT_TRUE(writeFile(folder + "/boss.mod", owner, 0644));
        }
        ASSERT_TRUE(writeFile(other + "/only-here.j2l", "", 0644));
        hadPath = qEnvironmentVariableIsSet("PATH");
        savedPath = qgetenv("PATH");
#if defined(_WIN32)
        // Windows renames no folder that is a process's working folder; the
        // window opens the game folder by clicks either way.
        test::enterFolder(root);
#else
        ASSERT_TRUE(standIn(bin + "/wine", "wine"));
        ASSERT_TRUE(standIn(bin + "/xdg-open", "xdg-open"));
        qputenv("PATH", bin + ":" + savedPath);
        test::enterFolder(game);
#endif
    }

    void TearDown() override {
        if (hadPath)
            qputenv("PATH", savedPath);
        else
            qunsetenv("PATH");
    }

    bool standIn(const QByteArray& path, const QByteArray& name) {
        return test::writeStandIn(path, name, records);
    }

    // Every start recorded since the case began, oldest first.
    const std::vector<test::ProgramRun>& runs() {
        for (test::ProgramRun& run : test::takeRuns(records))
            seen.push_back(std::move(run));
        return seen;
    }

    // Every started program has ended and been collected, so every record
    // there will be is written.
    void settle() {
        EXPECT_TRUE(test::childrenGoneWithin(test::kWaitBoundMs))
            << "left running: " << test::describe(test::childProcesses());
    }

    // The window on the game folder, opened as the user does: its drive's
    // root first, then each folder on the way down, each by a double-click.
    Form1& showGame() {
        Form1& form = test::showForm1();
        const QString shown = normalizeDirectory(decodeName(game));
        const QString top = normalizeDirectory(rootOf(shown));
        test::openEntry(form.Dir1, top);
        for (const QString& part : shown.mid(top.size()).split(kSeparator, Qt::SkipEmptyParts))
            test::openEntry(form.Dir1, part);
        EXPECT_EQ(form.Dir1.path(), shown);
        return form;
    }

    // The game folder moves aside and a link to the other folder takes its name.
    void swapGameFolder() {
        ASSERT_TRUE(test::renameEntry(game, root + "/game-moved"));
        ASSERT_EQ(test::makeLink(other, game), "");
    }

    test::TempDir tmp;
    QByteArray root, game, other, bin, records;
    bool hadPath = false;
    QByteArray savedPath;
    test::RecordingServices recorder;
    std::vector<test::ProgramRun> seen;
};

TEST_P(LaunchFolderIdentityTest, InTheFolderShownItsOwnProgramStartsWithExactlyTheName) {
    const LaunchRow& r = GetParam();
    Form1& form = showGame();
    test::selectFile(form.*r.list, decodeName(r.selected));

    test::clickOn(form.*r.label);
    ASSERT_TRUE(waitUntil([&] { return !runs().empty(); }));
    settle();

    test::ProgramRun expected{r.startedTag, 0, realPath(game), {}, {}};
    if (!r.firstArgument.isEmpty())
        expected.arguments << r.firstArgument;
    expected.arguments << (r.namesTheFullPath ? game + "/" + r.selected : r.selected);
    if (r.namesTheFullPath)
        expected.folder = realPath(QFile::encodeName(QDir::currentPath()));
    EXPECT_EQ(test::describe(runs()), std::vector<std::string>{test::describe(expected)});
    EXPECT_TRUE(recorder.messages.isEmpty()) << recorder.messages.join(" | ").toStdString();
}

TEST_P(LaunchFolderIdentityTest, AfterTheFolderWasSwappedNothingStartsAndTheListsShowTheTruth) {
#if defined(_WIN32)
    GTEST_SKIP() << "a folder link made under Wine is not followed as a folder; to be seen on "
                    "Windows itself";
#endif
    const LaunchRow& r = GetParam();
    Form1& form = showGame();
    test::selectFile(form.*r.list, decodeName(r.selected));
    const QString folderText = form.Text4.text();

    swapGameFolder();
    test::clickOn(form.*r.label);
    settle();

    EXPECT_EQ(test::describe(runs()), std::vector<std::string>{})
        << "a program started after the folder changed";
    EXPECT_EQ(recorder.messages,
              QStringList{"The folder '" + isolatedName(folderText) +
                          "' has changed: another folder now stands under its name. Nothing was "
                          "started. The lists now show what that folder holds."});
    // The lists show the folder the name stands for now, as opening it does.
    QStringList levels;
    for (int i = 0; i < form.Level.listCount(); ++i)
        levels << form.Level.list(i);
    EXPECT_EQ(levels, (QStringList{"castle1.j2l", "only-here.j2l"}));
    EXPECT_EQ(form.LevelCount.caption(), "2");
    EXPECT_EQ(form.Text4.text(), folderText);
    for (TextBox* name : {&form.LevelName, &form.MusicName, &form.TileName})
        EXPECT_EQ(name->text(), "");

    // What the user starts now, knowingly, is what the window shows.
    if (r.list == &Form1::Level) {
        test::selectFile(form.Level, "only-here.j2l");
        test::clickOn(form.*r.label);
        ASSERT_TRUE(waitUntil([&] { return !runs().empty(); }));
        settle();
        ASSERT_EQ(runs().size(), 1u);
        EXPECT_EQ(runs()[0].folder, other);
        EXPECT_EQ(runs()[0].arguments.back(), "only-here.j2l");
    }
}

TEST_P(LaunchFolderIdentityTest, AfterTheFolderWentAwayNothingStartsAndTheListsAreEmpty) {
    const LaunchRow& r = GetParam();
    Form1& form = showGame();
    test::selectFile(form.*r.list, decodeName(r.selected));
    const QString folderText = form.Text4.text();

    ASSERT_TRUE(test::renameEntry(game, root + "/game-gone"));
    test::clickOn(form.*r.label);
    settle();

    EXPECT_EQ(test::describe(runs()), std::vector<std::string>{});
    ASSERT_EQ(recorder.messages.size(), 1);
    EXPECT_TRUE(
        recorder.messages[0].contains("the folder '" + isolatedName(folderText) + "' is gone"))
        << recorder.messages[0].toStdString();
    for (FileListBox* list : {&form.Level, &form.Music, &form.Tileset})
        EXPECT_EQ(list->listCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Actions, LaunchFolderIdentityTest, ::testing::ValuesIn(kRows),
                         test::RowName());

} // namespace
} // namespace lumiver
