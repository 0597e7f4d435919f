// SPDX-License-Identifier: GPL-3.0-or-later
// The launch clicks on Linux: the folder's programs started directly or
// through wine (in the game's Wine prefix), the site, the mail and music
// through xdg-open, early failures with what the program wrote on stderr.
// Linux only; the Windows clicks have launching_windows_test.
#include <QByteArray>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QList>
#include <QListView>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "launch/launching.h"
#include "platform/system/file_names.h"
#include "platform/system/launcher.h"
#include "platform/system/start_spans.h"
#include "platform/toolkit/application.h"
#include "support/awkward_names.h"
#include "support/fixtures.h"
#include "support/printing.h"
#include "support/processes.h"
#include "support/stand_ins.h"
#include "support/waiting.h"
#include "windows/form1.h"

namespace lumiver {
namespace {

using test::realPath;
using test::writeFile;

using test::waitUntil;

const char* const kSite = "https://www.jazz2online.com/";
const char* const kMail = "mailto:" LUMIVER_CONTACT;

QListView* viewOf(FileListBox& list) { return static_cast<QListView*>(list.widget()); }

// Selects an entry of a file list as the user does, by a click on it; the
// list's own click handler fills the name box.
void clickEntry(FileListBox& list, const QByteArray& name) {
    const QString wanted = decodeName(name);
    int row = -1;
    for (int i = 0; i < list.listCount(); ++i) {
        if (list.list(i) == wanted)
            row = i;
    }
    ASSERT_GE(row, 0) << displayName(wanted).toStdString();
    QListView* view = viewOf(list);
    const QModelIndex index = view->model()->index(row, 0);
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
    ASSERT_EQ(list.fileName(), wanted);
}

// How a stand-in behaves beyond recording itself: shell lines it runs after
// the record (say, waiting on a FIFO the test opens), then its exit status.
// It leaves a "finished" mark just before it exits.
struct Behaviour {
    int exitCode = 0;
    QByteArray script;
};

// Everything a launch test needs: a temporary root holding the game folder,
// a bin folder of stand-ins first on the PATH, and a folder of records.
class LaunchingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        root = realPath(QFile::encodeName(tmp.path()));
        bin = root + "/bin";
        records = root + "/records";
        for (const QByteArray& dir : {bin, records})
            ASSERT_EQ(::mkdir(dir.constData(), 0755), 0);
        ASSERT_TRUE(standIn(bin + "/wine"));
        ASSERT_TRUE(standIn(bin + "/xdg-open"));
        hadPath = qEnvironmentVariableIsSet("PATH");
        savedPath = qgetenv("PATH");
        qputenv("PATH", bin + ":" + savedPath);
        hadPrefix = qEnvironmentVariableIsSet("WINEPREFIX");
        savedPrefix = qgetenv("WINEPREFIX");
        qunsetenv("WINEPREFIX");
    }

    void TearDown() override {
        if (hadPath)
            qputenv("PATH", savedPath);
        else
            qunsetenv("PATH");
        if (hadPrefix)
            qputenv("WINEPREFIX", savedPrefix);
        else
            qunsetenv("WINEPREFIX");
    }

    // Shows the window on the game folder. A window left from an earlier case
    // of this process is moved there as the user does, by opening the folder.
    Form1& showGame() {
        Form1& form = test::showForm1();
        if (form.Dir1.path() != decodeName(game))
            form.Dir1.openFolder(decodeName(game));
        EXPECT_EQ(form.Dir1.path(), decodeName(game));
        return form;
    }

    // Makes the game folder and enters it; the window, shown after, lists it.
    void makeGame(const QByteArray& name) {
        game = root + "/" + name;
        ASSERT_TRUE(QDir().mkpath(decodeName(game.left(game.lastIndexOf('/')))));
        ASSERT_EQ(::mkdir(game.constData(), 0755), 0) << game.constData();
        test::enterFolder(game);
    }

    // A stand-in (support/stand_ins.h) that, after its record, runs the
    // behaviour's lines, leaves a "finished" mark and exits as told.
    bool standIn(const QByteArray& path, const Behaviour& behaviour = {}) {
        const QByteArray name = path.mid(path.lastIndexOf('/') + 1);
        return test::writeStandIn(path, name, records,
                                  behaviour.script + ": > '" + records + "/finished.'$$\n" +
                                      "exit " + QByteArray::number(behaviour.exitCode) + "\n");
    }

    // The desktop's opener stand-in ends with `exitCode`; -1: there is none,
    // and without the original PATH the machine's own opener must not run.
    void useOpener(int exitCode) {
        if (exitCode < 0) {
            const QByteArray only = root + "/only";
            ASSERT_EQ(::mkdir(only.constData(), 0755), 0);
            qputenv("PATH", only);
        } else {
            ASSERT_TRUE(standIn(bin + "/xdg-open", {exitCode, {}}));
        }
    }

    // Every start recorded since the case began or the last forgetRuns().
    const std::vector<test::ProgramRun>& runs() {
        for (test::ProgramRun& run : test::takeRuns(records))
            seen.push_back(std::move(run));
        return seen;
    }

    bool finished(const test::ProgramRun& run) const {
        return QFile::exists(decodeName(records + "/finished." + QByteArray::number(run.pid)));
    }

    void forgetRuns() {
        runs();
        seen.clear();
    }

    // Waits until every started program has ended and been collected: then
    // every record is written, and no zombie is left behind.
    void settle() {
        const bool settled = test::childrenGoneWithin(test::kWaitBoundMs);
        EXPECT_TRUE(settled) << "children left: " << test::describe(test::childProcesses());
    }

    // A FIFO under the root: a stand-in whose behaviour reads a line from it
    // runs until letGo().
    void makeFifo() {
        fifo = root + "/go";
        ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    }

    // Lets the stand-in waiting on the FIFO go on; false when none opened it
    // within the bound or the line could not be written.
    bool letGo() {
        int fd = -1;
        if (!waitUntil([&] { return (fd = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK)) >= 0; }))
            return false;
        const bool wrote = ::write(fd, "\n", 1) == 1;
        ::close(fd);
        return wrote;
    }

    // JCS started by a click on castle1.j2l and held running until letGo();
    // then it exits with `exitCode`.
    void startHeldJcs(int exitCode) {
        makeGame("game");
        makeFifo();
        ASSERT_TRUE(standIn(game + "/JCS", {exitCode, "read line < '" + fifo + "'\n"}));
        ASSERT_TRUE(writeFile(game + "/castle1.j2l", "", 0644));
        Form1& form = showGame();
        ASSERT_NO_FATAL_FAILURE(clickEntry(form.Level, "castle1.j2l"));
        test::clickOn(form.Label1);
        ASSERT_TRUE(waitUntil([this] { return runs().size() == 1u; }));
    }

    // Exactly one program started: `name`, in the game folder, with exactly
    // `arguments`; and nothing was told.
    void expectOneStart(const QByteArray& name, const QList<QByteArray>& arguments) {
        const std::vector<test::ProgramRun> started = runs();
        ASSERT_EQ(started.size(), 1u);
        EXPECT_EQ(started[0].name, name);
        EXPECT_EQ(started[0].folder, game);
        EXPECT_EQ(started[0].arguments, arguments);
        EXPECT_TRUE(recorder.messages.isEmpty()) << recorder.messages.join(" | ").toStdString();
    }

    // Selects `level` in the window's level list by a click; its name box shows it.
    void selectLevel(Form1& form, const QByteArray& level) {
        ASSERT_NO_FATAL_FAILURE(clickEntry(form.Level, level));
        ASSERT_EQ(form.LevelName.text(), decodeName(level));
    }

    // What is told later comes once no handler runs; waits for as many
    // messages as expected, then compares.
    void expectMessages(const QStringList& expected) {
        waitUntil([&] { return recorder.messages.size() >= expected.size(); });
        EXPECT_EQ(recorder.messages, expected);
    }

    // No "pwned" file anywhere a stray shell could have made one.
    void expectNothingElseRan() {
        QDirIterator it(decodeName(root), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            EXPECT_NE(QFileInfo(it.next()).fileName(), "pwned") << it.filePath().toStdString();
    }

    test::TempDir tmp;
    QByteArray root, bin, records, game, fifo;
    bool hadPath = false, hadPrefix = false;
    QByteArray savedPath, savedPrefix;
    test::RecordingServices recorder;
    std::vector<test::ProgramRun> seen;
};

// The state a click must leave alone when it has nothing to say.
QStringList windowState(Form1& form) {
    QStringList state;
    for (TextBox* box :
         {&form.Text1, &form.Text2, &form.Text4, &form.LevelName, &form.MusicName, &form.TileName})
        state << box->text();
    for (Label* label : {&form.Label13, &form.Label14, &form.Label15, &form.LevelCount,
                         &form.MusicCount, &form.TileCount})
        state << label->caption();
    for (Label* label : {&form.Label1, &form.Label2, &form.Label4, &form.Label6, &form.Label7})
        state << label->foreColor().name();
    state << form.Dir1.path() << form.Level.fileName() << form.Music.fileName()
          << (form.Picture1.visible() ? "copy menu" : "quick menu");
    return state;
}

// ---------------------------------------------------------------------------
// Level launches.

struct LevelCase {
    const char* name;
    Label Form1::*label;
    QList<QByteArray> programs; // in the game folder; a .exe is a Windows program
    QByteArray level;           // empty: no level selected
    QByteArray startedTag;      // which stand-in must record the start
    QByteArray windowsProgram;  // run through wine: the program, wine's first argument
};

using test::PrintTo;

class LevelLaunchTest : public LaunchingTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(LevelLaunchTest, StartsTheProgramOnceInTheGameFolderWithTheBareLevelName) {
    const LevelCase& c = GetParam();
    makeGame("game");
    for (const QByteArray& program : c.programs) {
        if (program.toLower().endsWith(".exe")) {
            ASSERT_TRUE(writeFile(game + "/" + program, "MZ", 0644));
        } else {
            ASSERT_TRUE(standIn(game + "/" + program));
        }
    }
    if (!c.level.isEmpty()) {
        ASSERT_TRUE(writeFile(game + "/" + c.level, "", 0644));
    }
    Form1& form = showGame();
    if (!c.level.isEmpty()) {
        ASSERT_NO_FATAL_FAILURE(selectLevel(form, c.level));
    }

    test::clickOn(form.*c.label);
    settle();

    QList<QByteArray> expected;
    if (!c.windowsProgram.isEmpty())
        expected << "./" + c.windowsProgram; // from the game folder, its working folder
    if (!c.level.isEmpty())
        expected << c.level;
    expectOneStart(c.startedTag, expected);
}

const QList<QByteArray> kBoth = {"JCS", "Jazz2"};

INSTANTIATE_TEST_SUITE_P(
    Programs, LevelLaunchTest,
    ::testing::Values(
        LevelCase{"JcsWithLevel", &Form1::Label1, kBoth, "castle1.j2l", "JCS", {}},
        LevelCase{"JcsWithoutLevel", &Form1::Label1, kBoth, {}, "JCS", {}},
        LevelCase{"Jazz2WithLevel", &Form1::Label4, kBoth, "castle1.j2l", "Jazz2", {}},
        LevelCase{"Jazz2WithoutLevel", &Form1::Label4, kBoth, {}, "Jazz2", {}},
        LevelCase{"JcsInAnotherCase", &Form1::Label1, {"jcs", "JAZZ2"}, "Castle1.J2L", "jcs", {}},
        LevelCase{"Jazz2InAnotherCase", &Form1::Label4, {"jcs", "JAZZ2"}, "x.j2l", "JAZZ2", {}},
        LevelCase{"JcsExeThroughWine",
                  &Form1::Label1,
                  {"JCS.EXE", "Jazz2"},
                  "castle1.j2l",
                  "wine",
                  "JCS.EXE"},
        LevelCase{"JcsExeWithoutLevel", &Form1::Label1, {"Jcs.exe"}, {}, "wine", "Jcs.exe"},
        LevelCase{"Jazz2ExeThroughWine",
                  &Form1::Label4,
                  {"JCS", "jazz2.exe"},
                  "castle1.j2l",
                  "wine",
                  "jazz2.exe"}),
    test::RowName());

// ---------------------------------------------------------------------------
// Awkward names: a game folder with blanks and shell characters, and level
// names a shell would take apart. Exactly the one program starts, with
// exactly the name as its one argument.

struct AwkwardCase {
    std::string name;
    Label Form1::*label;
    QByteArray tag;
    QByteArray level;
};

class AwkwardNameTest : public LaunchingTest, public ::testing::WithParamInterface<AwkwardCase> {};

TEST_P(AwkwardNameTest, OneProgramWithExactlyTheName) {
    const AwkwardCase& c = GetParam();
    makeGame("Jazz Jackrabbit 2 $(touch pwned); & `touch pwned` 'q\"");
    for (const char* program : {"JCS", "Jazz2"})
        ASSERT_TRUE(standIn(game + "/" + program));
    ASSERT_TRUE(writeFile(game + "/" + c.level, "", 0644));
    Form1& form = showGame();
    ASSERT_NO_FATAL_FAILURE(selectLevel(form, c.level));

    test::clickOn(form.*c.label);
    settle();

    expectOneStart(c.tag, {c.level});
    expectNothingElseRan();
}

std::vector<AwkwardCase> awkwardCases() {
    std::vector<AwkwardCase> out;
    for (const test::AwkwardName& n : test::awkwardNames()) {
        const QByteArray level = n.stem + ".j2l";
        out.push_back({std::string("JcsWith") + n.row, &Form1::Label1, "JCS", level});
        out.push_back({std::string("Jazz2With") + n.row, &Form1::Label4, "Jazz2", level});
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(Names, AwkwardNameTest, ::testing::ValuesIn(awkwardCases()),
                         test::RowName());

// ---------------------------------------------------------------------------
// A file planted where a shorter or longer cut of the line would name it
// ("/x/my" beside "/x/my game", "JCS castle1.j2l" in the game folder) never
// starts: the game folder's own program does, with exactly the level's name.

struct PlantedCase {
    const char* name;
    Label Form1::*label;
    QByteArray program;           // what the label names in the game folder
    QByteArray planted;           // relative to the folder holding "my game"
    bool gameHasProgram;          // the game folder's own program is there
    bool programIsFolder = false; // a folder stands where the program would
};

class PlantedFileTest : public LaunchingTest, public ::testing::WithParamInterface<PlantedCase> {};

TEST_P(PlantedFileTest, NeverStartsAndTheGamesOwnProgramDoes) {
    const PlantedCase& c = GetParam();
    makeGame("my game");
    if (c.gameHasProgram) {
        ASSERT_TRUE(standIn(game + "/" + c.program));
    }
    if (c.programIsFolder) {
        ASSERT_EQ(::mkdir((game + "/" + c.program).constData(), 0755), 0);
    }
    const QByteArray planted = root + "/" + c.planted;
    if (planted.toLower().endsWith(".exe")) {
        ASSERT_TRUE(writeFile(planted, "MZ", 0644)); // wine is on the PATH
    } else {
        ASSERT_TRUE(standIn(planted));
    }
    ASSERT_TRUE(writeFile(game + "/castle1.j2l", "", 0644));
    Form1& form = showGame();
    ASSERT_NO_FATAL_FAILURE(clickEntry(form.Level, "castle1.j2l"));

    test::clickOn(form.*c.label);
    settle();

    if (c.gameHasProgram) {
        expectOneStart(c.program, {"castle1.j2l"});
    } else {
        const std::vector<test::ProgramRun> started = runs();
        EXPECT_TRUE(started.empty()) << started[0].name.toStdString() << " started";
        EXPECT_EQ(recorder.messages,
                  QStringList{"Cannot start '" + isolatedName(decodeName(game + "/" + c.program)) +
                              "': no such program."});
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, PlantedFileTest,
    ::testing::Values(PlantedCase{"MyBesideTheGameFolder", &Form1::Label1, "JCS", "my", true},
                      PlantedCase{"MyInAnotherCase", &Form1::Label4, "Jazz2", "mY", true},
                      PlantedCase{"MyExeWithWineInstalled", &Form1::Label1, "JCS", "MY.exe", true},
                      PlantedCase{"LevelNamedProgramInTheGameFolder", &Form1::Label1, "JCS",
                                  "my game/JCS castle1.j2l", true},
                      PlantedCase{"MyWhileTheGameHasNoJazz2", &Form1::Label4, "Jazz2", "my", false},
                      PlantedCase{"MyExeWhileTheGameHasNoJcs", &Form1::Label1, "JCS", "MY.exe",
                                  false},
                      PlantedCase{"LevelNamedProgramWhileTheGameHasNoJcs", &Form1::Label1, "JCS",
                                  "my game/JCS castle1.j2l", false},
                      PlantedCase{"LevelNamedProgramBesideAJcsFolder", &Form1::Label1, "JCS",
                                  "my game/JCS castle1.j2l", false, true}),
    test::RowName());

// ---------------------------------------------------------------------------
// Playing the selected music file.

struct MusicCase {
    const char* name;
    QByteArray folder;
    QByteArray music;   // the file made and selected; empty: nothing selected
    int openerExit;     // what the desktop's opener reports; -1: there is no opener
    bool goneFirst;     // the file disappears before the click
    QString message;    // the one message expected, if any ("{file}": the full path)
    bool openerStarted; // whether the opener must receive the path
};

const QString kNoPlayer =
    "Cannot open '{file}': no player for this music file is set up on this desktop.";
const QString kNoOpener = "Cannot open '{file}': no player for this music file is set up on "
                          "this desktop (its opener, xdg-open, is not installed).";

class MusicTest : public LaunchingTest, public ::testing::WithParamInterface<MusicCase> {};

TEST_P(MusicTest, HandsTheFullPathToTheOpenerAndTellsWhenNoPlayerIsSetUp) {
    const MusicCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(useOpener(c.openerExit));
    makeGame(c.folder);
    ASSERT_TRUE(standIn(game + "/JCS"));
    ASSERT_TRUE(standIn(game + "/Jazz2"));
    if (!c.music.isEmpty()) {
        ASSERT_TRUE(writeFile(game + "/" + c.music, "Extended Module: ", 0644));
    }
    Form1& form = showGame();
    if (!c.music.isEmpty()) {
        ASSERT_NO_FATAL_FAILURE(clickEntry(form.Music, c.music));
        ASSERT_EQ(form.MusicName.text(), decodeName(c.music));
        if (c.goneFirst) {
            ASSERT_EQ(::unlink((game + "/" + c.music).constData()), 0);
        }
    }
    test::moveTo(form.Label2);
    const QStringList before = windowState(form);

    test::clickOn(form.Label2);
    settle();

    const std::vector<test::ProgramRun> started = runs();
    if (c.openerStarted) {
        ASSERT_EQ(started.size(), 1u);
        EXPECT_EQ(started[0].name, "xdg-open");
        EXPECT_EQ(started[0].arguments, QList<QByteArray>{game + "/" + c.music});
    } else if (!c.goneFirst) {
        EXPECT_TRUE(started.empty());
    }
    QString message = c.message;
    message.replace("{file}", isolatedName(decodeName(game + "/" + c.music)));
    expectMessages(message.isEmpty() ? QStringList() : QStringList{message});
    EXPECT_EQ(windowState(form), before);
    EXPECT_FALSE(Application::hasEnded());
    expectNothingElseRan();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MusicTest,
    ::testing::Values(
        MusicCase{"PlaysTheSelectedFile", "game", "song.xm", 0, false, {}, true},
        MusicCase{"NoProgramRegistered", "game", "tune.mod", 3, false, kNoPlayer, true},
        MusicCase{"OpenerFails", "game", "tune.it", 4, false, kNoPlayer, true},
        MusicCase{"NoOpener", "game", "tune.s3m", -1, false, kNoOpener, false},
        MusicCase{"AwkwardNames",
                  "Jazz 2 $(touch pwned) & co",
                  "-$(touch pwned); `x` 'a\".s3m",
                  0,
                  false,
                  {},
                  true},
        MusicCase{"NothingSelected", "game", {}, 0, false, "Select A Music File First", false},
        // Whether the opener is even tried is the opener's business; the
        // program only must not speak.
        MusicCase{"FileGone", "game", "gone.mod", 0, true, {}, false}),
    test::RowName());

// ---------------------------------------------------------------------------
// The site and the mail address, whatever is selected.

TEST_F(LaunchingTest, SiteAndMailGoToTheOpenerWhateverIsSelected) {
    makeGame("Jazz 2 & co");
    ASSERT_TRUE(standIn(game + "/JCS"));
    ASSERT_TRUE(standIn(game + "/Jazz2"));
    for (const char* file : {"castle1.j2l", "song.xm"})
        ASSERT_TRUE(writeFile(game + "/" + file, "", 0644));
    Form1& form = showGame();
    const struct {
        Label Form1::*label;
        const char* address;
    } actions[] = {{&Form1::Label6, kSite}, {&Form1::Label7, kMail}};
    const struct {
        const char* name;
        QByteArray level, music;
    } selections[] = {{"nothing", {}, {}}, {"level and music", "castle1.j2l", "song.xm"}};

    for (const auto& selection : selections) {
        for (const auto& action : actions) {
            SCOPED_TRACE(std::string(action.address) + " with " + selection.name + " selected");
            forgetRuns();
            if (!selection.level.isEmpty()) {
                ASSERT_NO_FATAL_FAILURE(clickEntry(form.Level, selection.level));
                ASSERT_NO_FATAL_FAILURE(clickEntry(form.Music, selection.music));
            }
            ASSERT_EQ(form.LevelName.text(), decodeName(selection.level));
            ASSERT_EQ(form.MusicName.text(), decodeName(selection.music));
            const QString sourceText = form.Text4.text();

            test::clickOn(form.*action.label);
            settle();

            const std::vector<test::ProgramRun> started = runs();
            ASSERT_EQ(started.size(), 1u);
            EXPECT_EQ(started[0].name, "xdg-open");
            EXPECT_EQ(started[0].arguments, QList<QByteArray>{action.address});
            EXPECT_EQ(form.Text4.text(), sourceText);
            EXPECT_EQ(form.LevelName.text(), decodeName(selection.level));
            EXPECT_EQ(form.MusicName.text(), decodeName(selection.music));
        }
    }
    EXPECT_TRUE(recorder.messages.isEmpty()) << recorder.messages.join(" | ").toStdString();
}

// ---------------------------------------------------------------------------
// Launches that cannot be carried out: one clear message, and the program
// goes on.

enum class Path { StandIns, NoWine, NoOpener };

struct FailureCase {
    const char* name;
    Label Form1::*label;
    QList<QByteArray> files; // in the game folder, with their modes below
    QList<mode_t> modes;
    Path path;
    QString says; // the message names what could not be started
};

class FailureTest : public LaunchingTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FailureTest, OneClearMessageAndTheProgramGoesOn) {
    const FailureCase& c = GetParam();
    // Without the original PATH: whatever the machine has installed must not
    // stand in for the missing program.
    const QByteArray only = root + "/only";
    ASSERT_EQ(::mkdir(only.constData(), 0755), 0);
    if (c.path == Path::NoWine) {
        ASSERT_TRUE(standIn(only + "/xdg-open"));
    }
    if (c.path == Path::NoOpener) {
        ASSERT_TRUE(standIn(only + "/wine"));
    }
    if (c.path != Path::StandIns)
        qputenv("PATH", only);

    makeGame("Jazz 2 game");
    for (qsizetype i = 0; i < c.files.size(); ++i) {
        if (c.modes[i] & S_IXUSR) {
            ASSERT_TRUE(standIn(game + "/" + c.files[i]));
        } else {
            ASSERT_TRUE(writeFile(game + "/" + c.files[i], "@echo off\r\n", c.modes[i]));
        }
    }
    ASSERT_TRUE(writeFile(game + "/castle1.j2l", "", 0644));
    Form1& form = showGame();
    ASSERT_NO_FATAL_FAILURE(clickEntry(form.Level, "castle1.j2l"));

    test::clickOn(form.*c.label);
    settle();

    EXPECT_TRUE(runs().empty());
    ASSERT_EQ(recorder.messages.size(), 1);
    EXPECT_TRUE(recorder.messages[0].contains(c.says)) << recorder.messages[0].toStdString();
    expectNothingElseRan();

    // Still there, still answering.
    EXPECT_FALSE(Application::hasEnded());
    EXPECT_EQ(Form1::existing(), &form);
    EXPECT_TRUE(form.visible());
    test::clickOn(form.Label2);
    EXPECT_EQ(recorder.messages.size(), 2);
    EXPECT_EQ(recorder.messages.value(1), "Select A Music File First");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailureTest,
    ::testing::Values(
        FailureCase{"NoJcs", &Form1::Label1, {"Jazz2"}, {0755}, Path::StandIns, "JCS"},
        FailureCase{"NoJazz2", &Form1::Label4, {"JCS"}, {0755}, Path::StandIns, "Jazz2"},
        FailureCase{"EmptyFolder", &Form1::Label4, {}, {}, Path::StandIns, "Jazz2"},
        FailureCase{
            "JcsNotMarkedAsAProgram", &Form1::Label1, {"JCS"}, {0644}, Path::StandIns, "JCS"},
        FailureCase{"JcsBatchFile", &Form1::Label1, {"JCS.BAT"}, {0644}, Path::StandIns, "JCS"},
        FailureCase{
            "WindowsProgramWithoutWine", &Form1::Label1, {"JCS.EXE"}, {0644}, Path::NoWine, "wine"},
        FailureCase{"SiteWithoutOpener", &Form1::Label6, {}, {}, Path::NoOpener, "no web browser"},
        FailureCase{"MailWithoutOpener", &Form1::Label7, {}, {}, Path::NoOpener, LUMIVER_CONTACT}),
    test::RowName());

// ---------------------------------------------------------------------------
// A started program, or wine, that gives up in its first seconds: one
// message naming it, with the last lines of what it wrote on its error output.

// Shell lines writing 100 numbered complaints (about 3 KiB) to the error output.
const QByteArray kComplaints = "i=1\n"
                               "while [ $i -le 100 ]; do\n"
                               "  echo \"complaint $i of 100: the level could not be read\" >&2\n"
                               "  i=$((i + 1))\n"
                               "done\n";

struct EarlyCase {
    const char* name;
    Label Form1::*label;
    QByteArray program;  // in the game folder; a .EXE runs through the stand-in wine
    Behaviour behaviour; // of the program, or of wine for a Windows program
    QString head;        // the message's first line ("{program}": its path); empty: none
    bool complaints;     // the message ends with the last complaints
};

class EarlyFailureTest : public LaunchingTest, public ::testing::WithParamInterface<EarlyCase> {};

TEST_P(EarlyFailureTest, OneMessageNamingItWithItsLastWords) {
    const EarlyCase& c = GetParam();
    makeGame("Jazz 2");
    const bool windows = c.program.endsWith(".EXE");
    if (windows) {
        ASSERT_TRUE(writeFile(game + "/" + c.program, "MZ", 0644));
        ASSERT_TRUE(standIn(bin + "/wine", c.behaviour));
    } else {
        ASSERT_TRUE(standIn(game + "/" + c.program, c.behaviour));
    }
    ASSERT_TRUE(writeFile(game + "/castle1.j2l", "", 0644));
    Form1& form = showGame();
    ASSERT_NO_FATAL_FAILURE(clickEntry(form.Level, "castle1.j2l"));

    test::clickOn(form.*c.label);
    settle();
    ASSERT_EQ(runs().size(), 1u);

    if (c.head.isEmpty()) {
        expectMessages({});
        return;
    }
    QString head = c.head;
    head.replace("{program}", isolatedName(decodeName(game + "/" + c.program)));
    waitUntil([&] { return !recorder.messages.isEmpty(); });
    ASSERT_EQ(recorder.messages.size(), 1);
    const QString message = recorder.messages[0];
    if (!c.complaints) {
        EXPECT_EQ(message, head);
        return;
    }
    const QString intro = head + "\n\nThe last it wrote on its error output:\n";
    ASSERT_TRUE(message.startsWith(intro)) << message.toStdString();
    const QString tail = message.mid(intro.size());
    EXPECT_LE(tail.toUtf8().size(), 2048);
    EXPECT_TRUE(tail.startsWith("complaint "))
        << "not a whole line: " << tail.left(60).toStdString();
    EXPECT_TRUE(tail.endsWith("complaint 100 of 100: the level could not be read"))
        << tail.right(80).toStdString();
    EXPECT_FALSE(tail.contains("complaint 1 of 100")) << "more than the last 2 KiB";
}

INSTANTIATE_TEST_SUITE_P(
    Programs, EarlyFailureTest,
    ::testing::Values(
        EarlyCase{"JcsFailsComplaining",
                  &Form1::Label1,
                  "JCS",
                  {3, kComplaints},
                  "'{program}' ended with exit status 3 right after it started.",
                  true},
        EarlyCase{"Jazz2FailsSilently",
                  &Form1::Label4,
                  "Jazz2",
                  {2, {}},
                  "'{program}' ended with exit status 2 right after it started.",
                  false},
        EarlyCase{"Jazz2KilledBySignal",
                  &Form1::Label4,
                  "Jazz2",
                  {0, "kill -TERM $$\n"},
                  "'{program}' ended with signal 15 (Terminated) right after it started.",
                  false},
        EarlyCase{"WineFailsOnJcsExe",
                  &Form1::Label1,
                  "JCS.EXE",
                  {1, kComplaints},
                  "Wine ended with exit status 1 right after starting '{program}'.",
                  true},
        EarlyCase{"JcsSucceedsComplaining", &Form1::Label1, "JCS", {0, kComplaints}, {}, false},
        EarlyCase{"WineSucceedsOnJazz2Exe", &Form1::Label4, "JAZZ2.EXE", {0, {}}, {}, false}),
    test::RowName());

// The failure is told once the handler that runs when it comes has ended.
TEST_F(LaunchingTest, AnEarlyFailureWaitsForTheRunningHandler) {
    ASSERT_NO_FATAL_FAILURE(startHeldJcs(5));
    Form1& form = showGame();

    bool sawItWhileUp = false, released = false;
    recorder.whileShown = [&] {
        if (released)
            return;
        released = true;
        // JCS fails now, while "Select A Music File First" is up.
        ASSERT_TRUE(letGo());
        settle();
        sawItWhileUp = recorder.messages.size() > 1;
    };
    test::clickOn(form.Label2);
    EXPECT_FALSE(sawItWhileUp) << "a second message came while a handler ran";
    expectMessages(
        {"Select A Music File First", "'" + isolatedName(decodeName(game + "/JCS")) +
                                          "' ended with exit status 5 right after it started."});
}

// Its error output reaches ours, every byte, before and after it is handed to
// a relay; the program never meets a closed pipe.
TEST_F(LaunchingTest, ErrorOutputIsPassedOnWholeAndTheProgramNeverMeetsAClosedPipe) {
    makeGame("game");
    const QByteArray status = root + "/write-status";
    ASSERT_NO_FATAL_FAILURE(makeFifo());
    // Writes a line at once, then, once let go, 300000 bytes more than any
    // pipe holds, and notes whether that write went through.
    ASSERT_TRUE(standIn(game + "/JCS", {0, "echo 'early words' >&2\n"
                                           "read line < '" +
                                               fifo +
                                               "'\n"
                                               "head -c 300000 /dev/zero | tr '\\000' z >&2\n"
                                               "echo $? > '" +
                                               status + "'\n"}));
    ASSERT_TRUE(writeFile(game + "/castle1.j2l", "", 0644));

    // Our own error output, caught in a file for the test.
    const QByteArray caught = root + "/our-stderr";
    const int file = ::open(caught.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(file, 0);
    const int ours = ::dup(STDERR_FILENO);
    ::dup2(file, STDERR_FILENO);
    ::close(file);
    auto caughtText = [&] {
        QFile f(decodeName(caught));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };

    Form1& form = showGame();
    ASSERT_NO_FATAL_FAILURE(clickEntry(form.Level, "castle1.j2l"));
    test::clickOn(form.Label1);
    const bool early = waitUntil([&] { return caughtText().contains("early words\n"); });

    // As before Lumiver ends: the relay takes over.
    launcher::handOverErrorOutput();
    const bool wentOn = letGo();
    settle();
    const QByteArray all = caughtText();
    ::dup2(ours, STDERR_FILENO);
    ::close(ours);

    EXPECT_TRUE(early) << "the first words were not passed on while it ran";
    ASSERT_TRUE(wentOn);
    QFile written(decodeName(status));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll().trimmed(), "0") << "the program's write failed (141: SIGPIPE)";
    EXPECT_TRUE(all.contains("early words\n"));
    EXPECT_EQ(all.count('z'), 300000);
    expectMessages({});
}

// ---------------------------------------------------------------------------
// A Windows program inside a Wine prefix runs in that prefix; elsewhere the
// environment's WINEPREFIX (or none) is kept.

// How a prefix the user could not have made came to be: planted by another
// user in their own folder, or in a folder of the user's that others can
// write (open to all, or sticky like the system's temporary folder).
enum class Planted { No, OtherUsersFolder, OpenFolder, StickyOpenFolder, OpenDriveC };

struct PrefixCase {
    const char* name;
    QByteArray game;              // relative to the temporary root
    QList<QByteArray> prefixes;   // folders made Wine prefixes (drive_c and system.reg)
    QList<QByteArray> driveCOnly; // folders with drive_c and no system.reg
    QByteArray environment;       // WINEPREFIX before the click; empty: unset
    QByteArray program;           // in the game folder
    QByteArray expected;          // "{root}/..." or "(unset)" or the environment's value
    // A folder made a Wine prefix, then made one the user could not have made.
    QByteArray planted = {};
    Planted how = Planted::No;
};

class WinePrefixTest : public LaunchingTest, public ::testing::WithParamInterface<PrefixCase> {};

TEST_P(WinePrefixTest, RunsInTheNearestPrefix) {
    const PrefixCase& c = GetParam();
    makeGame(c.game);
    for (const QByteArray& prefix : c.prefixes) {
        ASSERT_TRUE(QDir().mkpath(decodeName(root + "/" + prefix + "/drive_c")));
        ASSERT_TRUE(
            writeFile(root + "/" + prefix + "/system.reg", "WINE REGISTRY Version 2\n", 0644));
    }
    for (const QByteArray& half : c.driveCOnly)
        ASSERT_TRUE(QDir().mkpath(decodeName(root + "/" + half + "/drive_c")));
    if (c.how != Planted::No) {
        const QByteArray at = root + "/" + c.planted;
        ASSERT_TRUE(QDir().mkpath(decodeName(at + "/drive_c")));
        ASSERT_TRUE(writeFile(at + "/system.reg", "WINE REGISTRY Version 2\n", 0644));
        if (c.how == Planted::OtherUsersFolder) {
            if (::geteuid() != 0)
                GTEST_SKIP() << "giving a folder to another user needs root";
            constexpr uid_t kNobody = 65534;
            for (const QByteArray& part : {at, at + "/drive_c", at + "/system.reg"})
                ASSERT_EQ(::chown(part.constData(), kNobody, kNobody), 0) << part.constData();
        }
        const QByteArray opened = c.how == Planted::OpenDriveC ? at + "/drive_c" : at;
        const mode_t mode = c.how == Planted::StickyOpenFolder   ? 01777
                            : c.how == Planted::OtherUsersFolder ? 0755
                                                                 : 0777;
        ASSERT_EQ(::chmod(opened.constData(), mode), 0);
    }
    if (c.program.endsWith(".exe")) {
        ASSERT_TRUE(writeFile(game + "/" + c.program, "MZ", 0644));
    } else {
        ASSERT_TRUE(standIn(game + "/" + c.program));
    }
    if (!c.environment.isEmpty())
        qputenv("WINEPREFIX", c.environment);
    ASSERT_TRUE(writeFile(game + "/castle1.j2l", "", 0644));
    Form1& form = showGame();
    ASSERT_NO_FATAL_FAILURE(clickEntry(form.Level, "castle1.j2l"));

    test::clickOn(form.Label4);
    settle();

    const std::vector<test::ProgramRun> started = runs();
    ASSERT_EQ(started.size(), 1u);
    QByteArray expected = c.expected;
    expected.replace("{root}", root);
    EXPECT_EQ(started[0].winePrefix, expected);
    EXPECT_EQ(started[0].arguments.value(started[0].arguments.size() - 1), "castle1.j2l");
    expectMessages({});
}

INSTANTIATE_TEST_SUITE_P(
    Folders, WinePrefixTest,
    ::testing::Values(PrefixCase{"InsideAPrefix",
                                 "pfx/drive_c/Games/Jazz 2",
                                 {"pfx"},
                                 {},
                                 {},
                                 "Jazz2.exe",
                                 "{root}/pfx"},
                      PrefixCase{"InsideANestedPrefix",
                                 "outer/drive_c/inner/drive_c/Games/Jazz2",
                                 {"outer", "outer/drive_c/inner"},
                                 {},
                                 {},
                                 "Jazz2.exe",
                                 "{root}/outer/drive_c/inner"},
                      PrefixCase{"InsideAPrefixWhileTheEnvironmentNamesAnother",
                                 "pfx/drive_c/Jazz2",
                                 {"pfx"},
                                 {},
                                 "/home/ana/.wine-other",
                                 "JAZZ2.exe",
                                 "{root}/pfx"},
                      PrefixCase{"DriveCWithoutRegistryIsNoPrefix",
                                 "half/drive_c/Games/Jazz2",
                                 {},
                                 {"half"},
                                 {},
                                 "Jazz2.exe",
                                 "(unset)"},
                      PrefixCase{"OutsideKeepsTheEnvironmentsPrefix",
                                 "games/Jazz2",
                                 {},
                                 {},
                                 "/home/ana/.wine-jazz",
                                 "Jazz2.exe",
                                 "/home/ana/.wine-jazz"},
                      PrefixCase{
                          "OutsideWithNoneSet", "games/Jazz2", {}, {}, {}, "Jazz2.exe", "(unset)"},
                      PrefixCase{"NativeProgramInsideAPrefix",
                                 "pfx/drive_c/Games/Jazz2",
                                 {"pfx"},
                                 {},
                                 {},
                                 "Jazz2",
                                 "(unset)"},
                      PrefixCase{"AnotherUsersPrefixIsPassedOver",
                                 "theirs/drive_c/Games/Jazz2",
                                 {},
                                 {},
                                 {},
                                 "Jazz2.exe",
                                 "(unset)",
                                 "theirs",
                                 Planted::OtherUsersFolder},
                      PrefixCase{"APrefixInAnOpenFolderLeavesTheEnvironmentsPrefix",
                                 "open/games/Jazz2",
                                 {},
                                 {},
                                 "/home/ana/.wine-jazz",
                                 "Jazz2.exe",
                                 "/home/ana/.wine-jazz",
                                 "open",
                                 Planted::OpenFolder},
                      PrefixCase{"APrefixInAStickyOpenFolderIsPassedOver",
                                 "tmp/games/Jazz2",
                                 {},
                                 {},
                                 {},
                                 "Jazz2.exe",
                                 "(unset)",
                                 "tmp",
                                 Planted::StickyOpenFolder},
                      PrefixCase{"APlantedPrefixGivesWayToTheNearestTrustedOne",
                                 "mine/drive_c/shared/Jazz2",
                                 {"mine"},
                                 {},
                                 "/home/ana/.wine-jazz",
                                 "Jazz2.exe",
                                 "{root}/mine",
                                 "mine/drive_c/shared",
                                 Planted::OpenFolder},
                      PrefixCase{"APrefixWithAnOpenDriveCIsPassedOver",
                                 "pfx/drive_c/Jazz2",
                                 {},
                                 {},
                                 {},
                                 "Jazz2.exe",
                                 "(unset)",
                                 "pfx",
                                 Planted::OpenDriveC}),
    test::RowName());

// ---------------------------------------------------------------------------
// The site and the mail when the desktop has no program for them.

struct OpenerCase {
    const char* name;
    Label Form1::*label;
    int openerExit;  // -1: there is no opener
    QString message; // empty: none
};

class OpenerReportTest : public LaunchingTest, public ::testing::WithParamInterface<OpenerCase> {};

TEST_P(OpenerReportTest, TellsWhichProgramIsMissing) {
    const OpenerCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(useOpener(c.openerExit));
    makeGame("game");
    Form1& form = showGame();

    test::clickOn(form.*c.label);
    settle();

    EXPECT_EQ(runs().size(), c.openerExit < 0 ? 0u : 1u);
    expectMessages(c.message.isEmpty() ? QStringList() : QStringList{c.message});
}

const QString kSiteQuoted = "'" + isolatedName(kSite) + "'";
const QString kMailQuoted = "'" + isolatedName(kMail) + "'";

INSTANTIATE_TEST_SUITE_P(
    Openers, OpenerReportTest,
    ::testing::Values(
        OpenerCase{"SiteOpens", &Form1::Label6, 0, {}},
        OpenerCase{"SiteWithNoBrowserSetUp", &Form1::Label6, 3,
                   "Cannot open " + kSiteQuoted + ": no web browser is set up on this desktop."},
        OpenerCase{"SiteWhoseBrowserFails", &Form1::Label6, 4,
                   "Cannot open " + kSiteQuoted + ": no web browser is set up on this desktop."},
        OpenerCase{"SiteWithoutOpener", &Form1::Label6, -1,
                   "Cannot open " + kSiteQuoted +
                       ": no web browser is set up on this desktop (its opener, xdg-open, is not "
                       "installed)."},
        OpenerCase{"MailOpens", &Form1::Label7, 0, {}},
        OpenerCase{"MailWithNoMailProgramSetUp", &Form1::Label7, 3,
                   "Cannot open " + kMailQuoted + ": no mail program is set up on this desktop."},
        OpenerCase{"MailWhoseProgramFails", &Form1::Label7, 4,
                   "Cannot open " + kMailQuoted + ": no mail program is set up on this desktop."},
        OpenerCase{"MailWithoutOpener", &Form1::Label7, -1,
                   "Cannot open " + kMailQuoted +
                       ": no mail program is set up on this desktop (its opener, xdg-open, is not "
                       "installed)."}),
    test::RowName());

// ---------------------------------------------------------------------------
// A failure later in its first minute is told too, with the last of what it
// wrote in its first seconds; after that minute nothing is. The spans are
// shortened so that a case takes seconds, not a minute: a program's first
// second counts as its first seconds, its first three as its first minute.

// Replaces the spans for as long as it lives.
class ShortSpans {
public:
    explicit ShortSpans(const launcher::StartSpans& spans)
        : saved_(launcher::setStartSpans(spans)) {}
    ~ShortSpans() { launcher::setStartSpans(saved_); }
    ShortSpans(const ShortSpans&) = delete;
    ShortSpans& operator=(const ShortSpans&) = delete;

private:
    launcher::StartSpans saved_;
};

// The stand-ins below end 1.5 s after they start (after the first second,
// with a second to spare before the failures stop being told) or 3 s after
// (after the 2.5 s in which they are told): every span is passed by a sleep
// the program cannot shorten, so only a late collection could fail a case.
const launcher::StartSpans kShortSpans{1000, 2500, 15000};

// 'name', as the messages quote a file or folder.
QString quotedName(const QByteArray& bytes) { return "'" + isolatedName(decodeName(bytes)) + "'"; }

// What the messages add for wine's known failures, for a prefix and a file
// as the messages quote them.
QString no32BitAdvice(const QString& prefix) {
    return "Wine could not load kernel32.dll: the Wine prefix " + prefix +
           " has no 32-bit support, which the game needs. Make the prefix again with it: install "
           "the Debian package 'wine32:i386' (after 'dpkg --add-architecture i386'), move the "
           "folder " +
           prefix +
           " aside and start the program again; Wine then makes a new prefix, into which a game "
           "kept in the old one's drive_c can be copied back.";
}

QString registryAdvice(const QString& file, const QString& line, const QString& prefix) {
    return "Wine could not read its registry file " + file + " (line " + line +
           "). Put back a saved copy of that file, or make the Wine prefix " + prefix + " again.";
}

QString badProgramAdvice(const QString& file, const QString& prefix) {
    return "Wine could not read " + file + " as a program. When Wine has just renewed the prefix " +
           prefix +
           ", its registry is damaged: put back saved copies of its .reg files, or make the "
           "prefix again.";
}

// Shell lines that write `line` as it stands to the error output.
QByteArray complain(QByteArray line) {
    return "printf '%s\\n' '" + line.replace("'", "'\\''") + "' >&2\n";
}

// Where a case's game and Wine prefix lie, and how its messages name them.
struct Places {
    QByteArray game;    // the game folder
    QByteArray program; // the started program in it
    QByteArray prefix;  // the prefix the program runs in
    // The game folder as wine names it: drive Z: is the root.
    QByteArray windowsGame() const { return "Z:" + QByteArray(game).replace('/', '\\'); }
};

struct LateCase {
    const char* name;
    QByteArray program;                                // in the game; a .EXE runs through wine
    std::function<Behaviour(const Places&)> behaviour; // of the program, or of wine
    // The one message, "{seconds}" standing for a whole number of seconds;
    // empty: none.
    std::function<QString(const Places&)> message;
};

// Whether `message` is `expected`, "{seconds}" in it standing for a whole
// number of seconds.
bool matchesWithSeconds(const QString& message, const QString& expected) {
    QString pattern = QRegularExpression::escape(expected);
    pattern.replace(QRegularExpression::escape("{seconds}"), "(1 second|[0-9]+ seconds)");
    return QRegularExpression("^" + pattern + "$").match(message).hasMatch();
}

class LateFailureTest : public LaunchingTest, public ::testing::WithParamInterface<LateCase> {};

TEST_P(LateFailureTest, ToldWithinTheFirstMinuteWithWhatItWroteInItsFirstSeconds) {
    const LateCase& c = GetParam();
    const ShortSpans spans(kShortSpans);
    // The game installed inside a Wine prefix, as wine's own installers put it.
    makeGame("pfx/drive_c/Games/Jazz 2");
    const QByteArray prefix = root + "/pfx";
    ASSERT_TRUE(writeFile(prefix + "/system.reg", "WINE REGISTRY Version 2\n", 0644));
    const Places places{game, game + "/" + c.program, prefix};
    if (c.program.endsWith(".EXE")) {
        ASSERT_TRUE(writeFile(places.program, "MZ", 0644));
        ASSERT_TRUE(standIn(bin + "/wine", c.behaviour(places)));
    } else {
        ASSERT_TRUE(standIn(places.program, c.behaviour(places)));
    }
    Form1& form = showGame();

    test::clickOn(form.Label4);
    settle();
    ASSERT_EQ(runs().size(), 1u);

    if (!c.message) {
        expectMessages({});
        return;
    }
    waitUntil([&] { return !recorder.messages.isEmpty(); });
    ASSERT_EQ(recorder.messages.size(), 1);
    const QString expected = c.message(places);
    EXPECT_TRUE(matchesWithSeconds(recorder.messages[0], expected))
        << recorder.messages[0].toStdString() << "\nis not\n"
        << expected.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Programs, LateFailureTest,
    ::testing::Values(
        LateCase{"Jazz2FailsAfterItsFirstSeconds", "Jazz2",
                 [](const Places&) {
                     return Behaviour{4, complain("early words") + "sleep 1.5\n" +
                                             complain("late words")};
                 },
                 [](const Places& p) {
                     return quotedName(p.program) +
                            " ended with exit status 4, {seconds} after it started.\n\nThe last "
                            "it wrote on its error output in its first seconds:\nearly words";
                 }},
        LateCase{"Jazz2FailsSilentlyAfterItsFirstSeconds", "Jazz2",
                 [](const Places&) {
                     return Behaviour{1, "sleep 1.5\n"};
                 },
                 [](const Places& p) {
                     return quotedName(p.program) +
                            " ended with exit status 1, {seconds} after it started.";
                 }},
        LateCase{"Jazz2EndsWellAfterItsFirstSeconds",
                 "Jazz2",
                 [](const Places&) {
                     return Behaviour{0, complain("bye") + "sleep 1.5\n"};
                 },
                 {}},
        LateCase{"Jazz2FailsAfterItsFirstMinute",
                 "Jazz2",
                 [](const Places&) {
                     return Behaviour{4, complain("early words") + "sleep 3\n"};
                 },
                 {}},
        // Wine complains of the registry at once, renews the prefix for
        // seconds, and then cannot read the program.
        LateCase{"WineFailsLateOnABrokenRegistry", "JAZZ2.EXE",
                 [](const Places& p) {
                     return Behaviour{1, complain("system.reg:3: Unrecognized line 'garbage'") +
                                             "sleep 1.5\n" +
                                             complain("wine: Bad EXE format for " +
                                                      p.windowsGame() + "\\JAZZ2.EXE.")};
                 },
                 [](const Places& p) {
                     return "Wine ended with exit status 1, {seconds} after starting " +
                            quotedName(p.program) + ".\n\n" +
                            registryAdvice(quotedName(p.prefix + "/system.reg"),
                                           "3: Unrecognized line", quotedName(p.prefix)) +
                            "\n\nThe last it wrote on its error output in its first "
                            "seconds:\nsystem.reg:3: Unrecognized line 'garbage'";
                 }},
        LateCase{"WineFailsAfterItsFirstMinute",
                 "JAZZ2.EXE",
                 [](const Places&) {
                     return Behaviour{1, complain("system.reg:3: Unrecognized line 'garbage'") +
                                             "sleep 3\n"};
                 },
                 {}}),
    test::RowName());

// ---------------------------------------------------------------------------
// Wine's known failures in a program's first seconds: the message says what
// to do, naming the prefix or the file Wine could not read.

struct WineCase {
    const char* name;
    QByteArray game;        // relative to the temporary root
    QByteArray prefix;      // a folder made a Wine prefix; empty: none
    QByteArray environment; // WINEPREFIX before the click; empty: unset
    std::function<Behaviour(const Places&)> wine;
    std::function<QString(const Places&)> message;
};

class WineFailureTest : public LaunchingTest, public ::testing::WithParamInterface<WineCase> {};

TEST_P(WineFailureTest, SaysWhatToDo) {
    const WineCase& c = GetParam();
    makeGame(c.game);
    // Wine's default prefix lies in the home folder.
    qputenv("HOME", root + "/home");
    Places places{game, game + "/JCS.EXE", root + "/home/.wine"};
    if (!c.prefix.isEmpty()) {
        places.prefix = root + "/" + c.prefix;
        ASSERT_TRUE(writeFile(places.prefix + "/system.reg", "WINE REGISTRY Version 2\n", 0644));
    } else if (!c.environment.isEmpty()) {
        places.prefix = c.environment;
        qputenv("WINEPREFIX", c.environment);
    }
    ASSERT_TRUE(writeFile(places.program, "MZ", 0644));
    ASSERT_TRUE(standIn(bin + "/wine", c.wine(places)));
    Form1& form = showGame();

    test::clickOn(form.Label1);
    settle();
    ASSERT_EQ(runs().size(), 1u);
    expectMessages({c.message(places)});
}

const QByteArray kNoKernel32 = "wine: could not load kernel32.dll, status c0000135";

INSTANTIATE_TEST_SUITE_P(
    Failures, WineFailureTest,
    ::testing::Values(
        WineCase{"PrefixWithout32BitSupport",
                 "pfx/drive_c/Games/Jazz2",
                 "pfx",
                 {},
                 [](const Places&) {
                     return Behaviour{53, complain(kNoKernel32)};
                 },
                 [](const Places& p) {
                     return "Wine ended with exit status 53 right after starting " +
                            quotedName(p.program) + ".\n\n" + no32BitAdvice(quotedName(p.prefix)) +
                            "\n\nThe last it wrote on its error output:\n" + kNoKernel32;
                 }},
        // Known by its exit status alone, in the prefix wine uses by default.
        WineCase{"DefaultPrefixWithout32BitSupport",
                 "games/Jazz2",
                 {},
                 {},
                 [](const Places&) {
                     return Behaviour{53, {}};
                 },
                 [](const Places& p) {
                     return "Wine ended with exit status 53 right after starting " +
                            quotedName(p.program) + ".\n\n" + no32BitAdvice(quotedName(p.prefix));
                 }},
        // Known by its words alone, in the prefix the environment names.
        WineCase{"EnvironmentsPrefixWithout32BitSupport",
                 "games/Jazz2",
                 {},
                 "/home/ana/.wine-jazz",
                 [](const Places&) {
                     return Behaviour{1, complain(kNoKernel32)};
                 },
                 [](const Places& p) {
                     return "Wine ended with exit status 1 right after starting " +
                            quotedName(p.program) + ".\n\n" + no32BitAdvice(quotedName(p.prefix)) +
                            "\n\nThe last it wrote on its error output:\n" + kNoKernel32;
                 }},
        WineCase{"RegistryFileNamedByItsPath",
                 "pfx/drive_c/Jazz2",
                 "pfx",
                 {},
                 [](const Places& p) {
                     return Behaviour{1, complain(p.prefix + "/user.reg:17: Malformed value 'x'")};
                 },
                 [](const Places& p) {
                     return "Wine ended with exit status 1 right after starting " +
                            quotedName(p.program) + ".\n\n" +
                            registryAdvice(quotedName(p.prefix + "/user.reg"),
                                           "17: Malformed value", quotedName(p.prefix)) +
                            "\n\nThe last it wrote on its error output:\n" + decodeName(p.prefix) +
                            "/user.reg:17: Malformed value 'x'";
                 }},
        WineCase{
            "ProgramWineCannotRead",
            "pfx/drive_c/Jazz 2",
            "pfx",
            {},
            [](const Places& p) {
                return Behaviour{
                    1, complain("wine: Bad EXE format for " + p.windowsGame() + "\\JCS.EXE.")};
            },
            [](const Places& p) {
                return "Wine ended with exit status 1 right after starting " +
                       quotedName(p.program) + ".\n\n" +
                       badProgramAdvice(quotedName(p.program), quotedName(p.prefix)) +
                       "\n\nThe last it wrote on its error output:\nwine: Bad EXE format for " +
                       decodeName(p.windowsGame()) + "\\JCS.EXE.";
            }},
        // Older wines quote the name with doubled backslashes.
        WineCase{"ProgramAnOlderWineCannotRead",
                 "pfx/drive_c/Jazz 2",
                 "pfx",
                 {},
                 [](const Places& p) {
                     return Behaviour{1,
                                      complain("wine: could not load L\"" +
                                               QByteArray(p.windowsGame()).replace("\\", "\\\\") +
                                               "\\\\JCS.EXE\": Bad EXE format for ")};
                 },
                 [](const Places& p) {
                     return "Wine ended with exit status 1 right after starting " +
                            quotedName(p.program) + ".\n\n" +
                            badProgramAdvice(quotedName(p.program), quotedName(p.prefix)) +
                            "\n\nThe last it wrote on its error output:\nwine: could not load L\"" +
                            decodeName(QByteArray(p.windowsGame()).replace("\\", "\\\\")) +
                            "\\\\JCS.EXE\": Bad EXE format for ";
                 }}),
    test::RowName());

// ---------------------------------------------------------------------------
// The pointer says that a program is starting from the click until the
// program's window takes the focus, the program ends, or the busy span has
// passed; the click itself returns at once.

bool pointerSaysStarting() {
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::BusyCursor;
}

enum class PointerEnd { ProgramEnds, WindowTakesTheFocus, SpanPasses };

struct PointerCase {
    const char* name;
    Label Form1::*label;
    bool opener; // the held program is the desktop's opener, else JCS or Jazz2
    PointerEnd end;
};

class StartingPointerTest : public LaunchingTest,
                            public ::testing::WithParamInterface<PointerCase> {};

TEST_P(StartingPointerTest, SaysStartingUntilTheProgramIsThere) {
    const PointerCase& c = GetParam();
    const ShortSpans spans({5000, 60000, c.end == PointerEnd::SpanPasses ? 500 : 60000});
    makeGame("game");
    makeFifo();
    const Behaviour held{0, "read line < '" + fifo + "'\n"};
    ASSERT_TRUE(standIn(c.opener ? bin + "/xdg-open" : game + "/JCS", held));
    ASSERT_TRUE(standIn(game + "/Jazz2", held));
    ASSERT_TRUE(writeFile(game + "/castle1.j2l", "", 0644));
    ASSERT_TRUE(writeFile(game + "/song.xm", "Extended Module: ", 0644));
    Form1& form = showGame();
    ASSERT_NO_FATAL_FAILURE(clickEntry(form.Level, "castle1.j2l"));
    ASSERT_NO_FATAL_FAILURE(clickEntry(form.Music, "song.xm"));
    ASSERT_FALSE(pointerSaysStarting());

    test::clickOn(form.*c.label);
    EXPECT_TRUE(pointerSaysStarting()) << "not from the click on";
    ASSERT_TRUE(waitUntil([this] { return runs().size() == 1u; }));
    const test::ProgramRun run = runs()[0];
    EXPECT_TRUE(pointerSaysStarting()) << "not while it starts";

    switch (c.end) {
    case PointerEnd::ProgramEnds:
        ASSERT_TRUE(letGo());
        EXPECT_TRUE(waitUntil([] { return !pointerSaysStarting(); }));
        break;
    case PointerEnd::WindowTakesTheFocus: {
        // The program's window stands for the game's: it comes up and takes
        // the focus from the main window.
        QWidget programWindow;
        programWindow.setWindowTitle("Jazz Jackrabbit 2");
        programWindow.show();
        programWindow.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&programWindow));
        EXPECT_TRUE(waitUntil([] { return !pointerSaysStarting(); }));
        EXPECT_FALSE(finished(run));
        ASSERT_TRUE(letGo());
        break;
    }
    case PointerEnd::SpanPasses:
        EXPECT_TRUE(waitUntil([] { return !pointerSaysStarting(); }));
        EXPECT_FALSE(finished(run));
        ASSERT_TRUE(letGo());
        break;
    }
    settle();
    EXPECT_FALSE(pointerSaysStarting());
    expectMessages({});
}

INSTANTIATE_TEST_SUITE_P(
    Starts, StartingPointerTest,
    ::testing::Values(
        PointerCase{"JcsUntilItEnds", &Form1::Label1, false, PointerEnd::ProgramEnds},
        PointerCase{"Jazz2UntilItsWindowTakesTheFocus", &Form1::Label4, false,
                    PointerEnd::WindowTakesTheFocus},
        PointerCase{"JcsForTheBusySpanAtMost", &Form1::Label1, false, PointerEnd::SpanPasses},
        PointerCase{"MusicPlayerUntilItsWindowTakesTheFocus", &Form1::Label2, true,
                    PointerEnd::WindowTakesTheFocus},
        PointerCase{"SiteUntilTheOpenerEnds", &Form1::Label6, true, PointerEnd::ProgramEnds}),
    test::RowName());

// A program that fails at once is told with the ordinary pointer.
TEST_F(LaunchingTest, AFailureRightAfterTheStartIsToldWithTheOrdinaryPointer) {
    makeGame("game");
    ASSERT_TRUE(standIn(game + "/JCS", {3, {}}));
    Form1& form = showGame();
    bool startingWhileTold = true;
    recorder.whileShown = [&] { startingWhileTold = pointerSaysStarting(); };

    test::clickOn(form.Label1);
    settle();

    expectMessages(
        {quotedName(game + "/JCS") + " ended with exit status 3 right after it started."});
    EXPECT_FALSE(startingWhileTold);
    EXPECT_FALSE(pointerSaysStarting());
}

// ---------------------------------------------------------------------------
// Nothing started is waited for.

TEST_F(LaunchingTest, TheWindowAnswersWhileTheProgramRunsAndNoZombieIsLeft) {
    ASSERT_NO_FATAL_FAILURE(startHeldJcs(0));
    Form1& form = showGame();
    const test::ProgramRun run = runs()[0];
    EXPECT_FALSE(finished(run)) << "the click waited for the program";

    // Another click is handled while the program still runs.
    test::clickOn(form.Label2);
    EXPECT_EQ(recorder.messages, QStringList{"Select A Music File First"});
    EXPECT_FALSE(finished(run));

    ASSERT_TRUE(letGo());
    settle();
    EXPECT_TRUE(finished(run));
    EXPECT_FALSE(QFile::exists("/proc/" + QString::number(run.pid)))
        << "the ended program was left a zombie";
    EXPECT_EQ(run.arguments, QList<QByteArray>{"castle1.j2l"});
}

} // namespace
} // namespace lumiver
