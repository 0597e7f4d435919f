// SPDX-License-Identifier: GPL-3.0-or-later
// The launch clicks on Windows, through the real window: the level selected
// in the list goes to the game folder's own JCS.exe or Jazz2.exe as its one
// argument, the folder its working folder, whatever the names hold. Windows
// only (run under Wine here); the Linux clicks, through wine and the
// desktop's opener, are launching_test's.
#include <QDir>
#include <QFile>
#include <QListView>
#include <QString>
#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "launch/launching.h"
#include "platform/system/file_names.h"
#include "support/fixtures.h"
#include "support/processes.h"
#include "support/stand_ins.h"
#include "support/user_input.h"
#include "windows/form1.h"

namespace lumiver {
namespace {

// An upper bound for a stand-in to start and record; not a speed goal.
constexpr int kBoundMs = 20000;

// Selects an entry of a file list as the user does, by a click on it.
void clickEntry(FileListBox& list, const QString& name) {
    int row = -1;
    for (int i = 0; i < list.listCount(); ++i) {
        if (list.list(i) == name)
            row = i;
    }
    ASSERT_GE(row, 0) << displayName(name).toStdString();
    auto* view = static_cast<QListView*>(list.widget());
    const QModelIndex index = view->model()->index(row, 0);
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
    ASSERT_EQ(list.fileName(), name);
}

class LaunchingWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp_.isValid());
        root_ = QDir::toNativeSeparators(tmp_.path());
        records_ = root_ + QStringLiteral("\\records");
        ASSERT_TRUE(QDir().mkpath(records_));
    }

    // Makes the game folder, with stand-ins for the given programs and the
    // given files, and shows the window on it.
    Form1& showGame(const QString& name, const QStringList& programs, const QStringList& files) {
        game_ = root_ + u'\\' + name;
        EXPECT_TRUE(QDir().mkpath(game_));
        for (const QString& program : programs) {
            const QString stem = program.left(program.lastIndexOf(u'.'));
            EXPECT_TRUE(test::writeStandIn(encodeName(game_ + u'\\' + program), encodeName(stem),
                                           encodeName(records_)));
        }
        for (const QString& file : files)
            EXPECT_TRUE(test::writeFile(encodeName(game_ + u'\\' + file), "MUSE", 0644));
        test::enterFolder(encodeName(game_));
        Form1& form = test::showForm1();
        if (form.Dir1.path().compare(game_, Qt::CaseInsensitive) != 0)
            form.Dir1.openFolder(game_);
        EXPECT_EQ(form.Dir1.path().compare(game_, Qt::CaseInsensitive), 0)
            << qPrintable(form.Dir1.path());
        return form;
    }

    std::vector<test::ProgramRun> runsWithin(int boundMs) {
        std::vector<test::ProgramRun> runs = test::firstRuns(encodeName(records_), boundMs);
        // Every started program has ended, so every record there will be is written.
        EXPECT_TRUE(test::childrenGoneWithin(kBoundMs))
            << "left running: " << test::describe(test::childProcesses());
        for (test::ProgramRun& run : test::takeRuns(encodeName(records_)))
            runs.push_back(std::move(run));
        return runs;
    }

    test::RecordingServices recorder_;
    test::TempDir tmp_;
    QString root_, records_, game_;
};

struct NamesCase {
    const char* label;
    QString folder;
    QString level;
};

void PrintTo(const NamesCase& c, std::ostream* os) { *os << c.label; }

class LevelClick : public LaunchingWindowsTest, public ::testing::WithParamInterface<NamesCase> {};

TEST_P(LevelClick, StartsTheFoldersProgramWithTheLevelInTheFolder) {
    struct Launch {
        Label Form1::*label;
        const char* program;
    };
    for (const Launch launch : {Launch{&Form1::Label1, "JCS"}, Launch{&Form1::Label4, "Jazz2"}}) {
        SCOPED_TRACE(launch.program);
        Form1& form =
            showGame(GetParam().folder, {u"JCS.exe"_qs, u"Jazz2.exe"_qs}, {GetParam().level});
        ASSERT_NO_FATAL_FAILURE(clickEntry(form.Level, GetParam().level));

        test::clickOn(form.*launch.label);

        const std::vector<test::ProgramRun> runs = runsWithin(kBoundMs);
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0].name, launch.program);
        EXPECT_EQ(decodeName(runs[0].folder)
                      .compare(decodeName(test::realPath(encodeName(game_))), Qt::CaseInsensitive),
                  0)
            << runs[0].folder.constData();
        EXPECT_EQ(runs[0].arguments, QList<QByteArray>{encodeName(GetParam().level)});
        EXPECT_TRUE(recorder_.messages.isEmpty()) << qPrintable(recorder_.messages.join(u'\n'));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Names, LevelClick,
    ::testing::Values(NamesCase{"plain", u"Jazz2"_qs, u"castle1.j2l"_qs},
                      NamesCase{"blanksAndAmpersand", u"Jazz Jackrabbit 2 & Co"_qs,
                                u"my best level.j2l"_qs},
                      NamesCase{"interpreterMarks", u"100% ^fun^"_qs, u"%PATH% ^& del x.j2l"_qs},
                      NamesCase{"apostrophes", u"Jazz's 'games'"_qs, u"it's mine.j2l"_qs},
                      NamesCase{"nonAscii", u"Spi\u00e9le \u30b8\u30e3\u30ba"_qs,
                                u"ni\u00f1o \u00e9t\u00e9.j2l"_qs}),
    [](const ::testing::TestParamInfo<NamesCase>& info) { return std::string(info.param.label); });

// The launcher keeps no handle to a program that has ended, its process's or
// its first thread's: else every level started would hold one more ended
// process for as long as the window stays open.
TEST_F(LaunchingWindowsTest, AnEndedProgramIsLetGo) {
    Form1& form = showGame(u"game"_qs, {u"JCS.exe"_qs}, {u"castle1.j2l"_qs});
    ASSERT_NO_FATAL_FAILURE(clickEntry(form.Level, u"castle1.j2l"_qs));
    for (int start = 1; start <= 3; ++start) {
        SCOPED_TRACE(start);
        test::clickOn(form.Label1);
        const std::vector<test::ProgramRun> runs = runsWithin(kBoundMs);
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_TRUE(test::releasedWithin(runs[0].pid, kBoundMs))
            << "a handle to the ended " << runs[0].pid << " is still open";
    }
    EXPECT_TRUE(recorder_.messages.isEmpty()) << qPrintable(recorder_.messages.join(u'\n'));
}

// A batch file's interpreter would read the level's name as commands.
TEST_F(LaunchingWindowsTest, ABatchFileInTheFolderIsToldAndNotStarted) {
    Form1& form = showGame(u"game"_qs, {}, {u"a & echo x.j2l"_qs, u"JCS.bat"_qs});
    ASSERT_NO_FATAL_FAILURE(clickEntry(form.Level, u"a & echo x.j2l"_qs));

    test::clickOn(form.Label1);

    ASSERT_TRUE(QTest::qWaitFor([&] { return !recorder_.messages.isEmpty(); }, kBoundMs));
    EXPECT_EQ(recorder_.messages,
              QStringList{"Cannot start '" + isolatedName(form.Dir1.path() + u"\\JCS.bat"_qs) +
                          "': batch files are not started."});
}

// The path as the window shows it (the drive letter in lower case).
TEST_F(LaunchingWindowsTest, MusicWithNoPlayerIsToldAsOnLinux) {
    Form1& form = showGame(u"game"_qs, {}, {u"tune.j2b"_qs});
    ASSERT_NO_FATAL_FAILURE(clickEntry(form.Music, u"tune.j2b"_qs));

    test::clickOn(form.Label2);

    ASSERT_TRUE(QTest::qWaitFor([&] { return !recorder_.messages.isEmpty(); }, kBoundMs));
    EXPECT_EQ(recorder_.messages,
              QStringList{"Cannot open '" + isolatedName(form.Dir1.path() + u"\\tune.j2b"_qs) +
                          "': no player for this music file is set up on this desktop."});
}

// What starts in the source folder starts only in the folder the lists read.
struct SwapCase {
    const char* label;
    Label Form1::*click;
    FileListBox Form1::*list;
    QString selected;
};

void PrintTo(const SwapCase& c, std::ostream* os) { *os << c.label; }

class FolderSwapped : public LaunchingWindowsTest,
                      public ::testing::WithParamInterface<SwapCase> {};

TEST_P(FolderSwapped, NothingStartsAndTheListsShowTheFolderNowThere) {
    const SwapCase& c = GetParam();
    Form1& form = showGame(QStringLiteral("game"), {QStringLiteral("JCS.exe")},
                           {QStringLiteral("castle1.j2l"), QStringLiteral("boss.j2b")});
    ASSERT_NO_FATAL_FAILURE(clickEntry(form.*c.list, c.selected));
    const QString folderText = form.Text4.text();
    // The folder moves aside and another takes its name. (Windows renames no
    // folder that is a process's working folder: the test's leaves it first.)
    ASSERT_TRUE(QDir::setCurrent(root_));
    ASSERT_TRUE(QDir().rename(game_, root_ + QStringLiteral("\\game-moved")));
    ASSERT_TRUE(QDir().mkpath(game_));
    ASSERT_TRUE(test::writeStandIn(encodeName(game_ + QStringLiteral("\\JCS.exe")), "JCS",
                                   encodeName(records_)));
    ASSERT_TRUE(test::writeFile(encodeName(game_ + QStringLiteral("\\only-here.j2l")), "", 0644));

    test::clickOn(form.*c.click);

    EXPECT_TRUE(runsWithin(500).empty()) << "a program started after the folder changed";
    EXPECT_EQ(recorder_.messages,
              QStringList{"The folder '" + isolatedName(folderText) +
                          "' has changed: another folder now stands under its name. Nothing was "
                          "started. The lists now show what that folder holds."});
    ASSERT_EQ(form.Level.listCount(), 1);
    EXPECT_EQ(form.Level.list(0), QStringLiteral("only-here.j2l"));
}

INSTANTIATE_TEST_SUITE_P(Actions, FolderSwapped,
                         ::testing::Values(SwapCase{"LevelInJcs", &Form1::Label1, &Form1::Level,
                                                    QStringLiteral("castle1.j2l")},
                                           SwapCase{"MusicInItsPlayer", &Form1::Label2,
                                                    &Form1::Music, QStringLiteral("boss.j2b")}),
                         [](const ::testing::TestParamInfo<SwapCase>& info) {
                             return std::string(info.param.label);
                         });

} // namespace
} // namespace lumiver
