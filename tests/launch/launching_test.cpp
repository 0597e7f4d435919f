#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QList>
#include <QListView>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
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
#include "platform/application.h"
#include "platform/file_names.h"
#include "support/fixtures.h"
#include "windows/form1.h"

// Bytes shown readably when an expectation fails.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QByteArray& bytes, std::ostream* os) {
    *os << '"';
    for (char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7F && c != '"' && c != '\\')
            *os << c;
        else
            *os << "\\x"
                << "0123456789abcdef"[u >> 4] << "0123456789abcdef"[u & 15];
    }
    *os << '"';
}
QT_END_NAMESPACE

namespace lumiver {
namespace {

// An upper bound for a stand-in to start, run and be collected; not a speed goal.
constexpr int kBoundMs = 20000;

const char* const kSite = "https://www.jazz2online.com/";
const char* const kMail = "mailto:" LUMIVER_CONTACT;

// Polls (running the event loop, so the launcher can collect its children)
// until `done` holds or the bound passes.
bool waitUntil(const std::function<bool()>& done, int boundMs = kBoundMs) {
    for (int waited = 0; !done(); waited += 10) {
        if (waited >= boundMs)
            return false;
        QTest::qWait(10);
    }
    return true;
}

// Our child processes, zombies included, from /proc.
struct Child {
    pid_t pid;
    char state;
};
std::vector<Child> children() {
    std::vector<Child> out;
    const pid_t self = ::getpid();
    QDirIterator it("/proc", QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QString name = QFileInfo(it.next()).fileName();
        bool numeric = false;
        const int pid = name.toInt(&numeric);
        if (!numeric)
            continue;
        QFile stat("/proc/" + name + "/stat");
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (comm) state ppid ...": comm may hold blanks and parentheses.
        const QByteArray line = stat.readAll();
        const qsizetype close = line.lastIndexOf(')');
        if (close < 0)
            continue;
        const QList<QByteArray> rest = line.mid(close + 2).split(' ');
        if (rest.size() >= 2 && rest[1].toInt() == self)
            out.push_back({pid_t(pid), rest[0].isEmpty() ? '?' : rest[0][0]});
    }
    return out;
}

bool writeFile(const QByteArray& path, const QByteArray& content, mode_t mode) {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, mode);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, content.constData(), size_t(content.size())) == content.size();
    ::close(fd);
    return ok && ::chmod(path.constData(), mode) == 0;
}

QByteArray realPath(const QByteArray& path) {
    char buf[PATH_MAX];
    return ::realpath(path.constData(), buf) ? QByteArray(buf) : QByteArray();
}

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

// What one stand-in saw.
struct ProgramRun {
    QByteArray tag;
    pid_t pid = 0;
    QByteArray cwd;
    QByteArray winePrefix; // "(unset)" when it had none
    QList<QByteArray> args;
};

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
    }

    void TearDown() override {
        if (hadPath)
            qputenv("PATH", savedPath);
        else
            qunsetenv("PATH");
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
        ASSERT_EQ(::mkdir(game.constData(), 0755), 0) << game.constData();
        test::enterFolder(game);
    }

    // A program that records its name, pid, working folder, WINEPREFIX and
    // arguments in a file of its own, each field ended by a NUL (the one byte
    // no argument can hold); the record appears whole or not at all.
    bool standIn(const QByteArray& path, const Behaviour& behaviour = {}) {
        const QByteArray tag = path.mid(path.lastIndexOf('/') + 1);
        QByteArray script = "#!/bin/sh\n"
                            "rec='" +
                            records + "/" + tag +
                            "'.$$\n"
                            "printf '%s\\000' '" +
                            tag +
                            "' \"$$\" \"$(pwd -P)\" \"${WINEPREFIX-(unset)}\" \"$#\" \"$@\" "
                            "> \"$rec.part\"\n" +
                            "mv \"$rec.part\" \"$rec.rec\"\n";
        script += behaviour.script;
        script += ": > \"$rec.finished\"\n";
        script += "exit " + QByteArray::number(behaviour.exitCode) + "\n";
        return writeFile(path, script, 0755);
    }

    QList<ProgramRun> runs() const {
        QList<ProgramRun> out;
        QDirIterator it(decodeName(records), {"*.rec"}, QDir::Files);
        while (it.hasNext()) {
            QFile file(it.next());
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QList<QByteArray> fields = file.readAll().split('\0');
            if (fields.size() < 5)
                continue;
            ProgramRun run{fields[0], pid_t(fields[1].toInt()), fields[2], fields[3], {}};
            const int argc = fields[4].toInt();
            for (int k = 0; k < argc && 5 + k < fields.size(); ++k)
                run.args.append(fields[5 + k]);
            out.append(run);
        }
        return out;
    }

    bool finished(const ProgramRun& run) const {
        return QFile::exists(
            decodeName(records + "/" + run.tag + "." + QByteArray::number(run.pid) + ".finished"));
    }

    void forgetRuns() {
        QDir(decodeName(records)).removeRecursively();
        ASSERT_EQ(::mkdir(records.constData(), 0755), 0);
    }

    // Waits until every started program has ended and been collected: then
    // every record is written, and no zombie is left behind.
    void settle() {
        const bool settled = waitUntil([] { return children().empty(); });
        std::string left;
        for (const Child& child : children())
            left += " " + std::to_string(child.pid) + " (state " + child.state + ")";
        EXPECT_TRUE(settled) << "children left:" << left;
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
    QByteArray root, bin, records, game;
    bool hadPath = false;
    QByteArray savedPath;
    test::RecordingServices recorder;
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

void PrintTo(const LevelCase& c, std::ostream* os) { *os << c.name; }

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
        ASSERT_NO_FATAL_FAILURE(clickEntry(form.Level, c.level));
        ASSERT_EQ(form.LevelName.text(), decodeName(c.level));
    }

    test::clickOn(form.*c.label);
    settle();

    const QList<ProgramRun> started = runs();
    ASSERT_EQ(started.size(), 1);
    EXPECT_EQ(started[0].tag, c.startedTag);
    EXPECT_EQ(started[0].cwd, game);
    QList<QByteArray> expected;
    if (!c.windowsProgram.isEmpty())
        expected << game + "/" + c.windowsProgram;
    if (!c.level.isEmpty())
        expected << c.level;
    EXPECT_EQ(started[0].args, expected);
    EXPECT_TRUE(recorder.messages.isEmpty()) << recorder.messages.join(" | ").toStdString();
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
    [](const ::testing::TestParamInfo<LevelCase>& info) { return std::string(info.param.name); });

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

void PrintTo(const AwkwardCase& c, std::ostream* os) { *os << c.name; }

class AwkwardNameTest : public LaunchingTest, public ::testing::WithParamInterface<AwkwardCase> {};

TEST_P(AwkwardNameTest, OneProgramWithExactlyTheName) {
    const AwkwardCase& c = GetParam();
    makeGame("Jazz Jackrabbit 2 $(touch pwned); & `touch pwned` 'q\"");
    for (const char* program : {"JCS", "Jazz2"})
        ASSERT_TRUE(standIn(game + "/" + program));
    ASSERT_TRUE(writeFile(game + "/" + c.level, "", 0644));
    Form1& form = showGame();
    ASSERT_NO_FATAL_FAILURE(clickEntry(form.Level, c.level));
    ASSERT_EQ(form.LevelName.text(), decodeName(c.level));

    test::clickOn(form.*c.label);
    settle();

    const QList<ProgramRun> started = runs();
    ASSERT_EQ(started.size(), 1);
    EXPECT_EQ(started[0].tag, c.tag);
    EXPECT_EQ(started[0].cwd, game);
    EXPECT_EQ(started[0].args, QList<QByteArray>{c.level});
    EXPECT_TRUE(recorder.messages.isEmpty()) << recorder.messages.join(" | ").toStdString();
    expectNothingElseRan();
}

std::vector<AwkwardCase> awkwardCases() {
    const struct {
        const char* what;
        QByteArray level;
    } names[] = {
        {"Blank", "castle 1.j2l"},
        {"LeadingBlanks", "  leading blanks.j2l"},
        {"Semicolons", "a;touch pwned;.j2l"},
        {"Ampersands", "a & touch pwned &.j2l"},
        {"Pipe", "a | touch pwned.j2l"},
        {"CommandSubstitution", "$(touch pwned).j2l"},
        {"Backquotes", "`touch pwned`.j2l"},
        {"Quotes", "it's \"quoted\" '.j2l"},
        {"LeadingDash", "-rf.j2l"},
        {"LongOption", "--version.j2l"},
        {"Newlines", "line\ntouch pwned\n.j2l"},
        {"NotUtf8", "\xff\xfe not utf-8.j2l"},
        {"ProgramNameAndLevel", "JCS castle1.j2l"},
    };
    std::vector<AwkwardCase> out;
    for (const auto& n : names) {
        out.push_back({std::string("JcsWith") + n.what, &Form1::Label1, "JCS", n.level});
        out.push_back({std::string("Jazz2With") + n.what, &Form1::Label4, "Jazz2", n.level});
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(Names, AwkwardNameTest, ::testing::ValuesIn(awkwardCases()),
                         [](const ::testing::TestParamInfo<AwkwardCase>& info) {
                             return info.param.name;
                         });

// ---------------------------------------------------------------------------
// A file planted where a shorter or longer cut of the line would name it
// ("/x/my" beside "/x/my game", "JCS castle1.j2l" in the game folder) never
// starts: the game folder's own program does, with exactly the level's name.

struct PlantedCase {
    const char* name;
    Label Form1::*label;
    QByteArray program;  // what the label names in the game folder
    QByteArray planted;  // relative to the folder holding "my game"
    bool gameHasProgram; // the game folder's own program is there
};

void PrintTo(const PlantedCase& c, std::ostream* os) { *os << c.name; }

class PlantedFileTest : public LaunchingTest, public ::testing::WithParamInterface<PlantedCase> {};

TEST_P(PlantedFileTest, NeverStartsAndTheGamesOwnProgramDoes) {
    const PlantedCase& c = GetParam();
    makeGame("my game");
    if (c.gameHasProgram) {
        ASSERT_TRUE(standIn(game + "/" + c.program));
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

    const QList<ProgramRun> started = runs();
    if (c.gameHasProgram) {
        ASSERT_EQ(started.size(), 1);
        EXPECT_EQ(started[0].tag, c.program);
        EXPECT_EQ(started[0].cwd, game);
        EXPECT_EQ(started[0].args, QList<QByteArray>{"castle1.j2l"});
        EXPECT_TRUE(recorder.messages.isEmpty()) << recorder.messages.join(" | ").toStdString();
    } else {
        EXPECT_TRUE(started.isEmpty()) << started[0].tag.toStdString() << " started";
        EXPECT_EQ(recorder.messages,
                  QStringList{"Cannot start '" + decodeName(game + "/" + c.program) +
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
                                  "my game/JCS castle1.j2l", false}),
    [](const ::testing::TestParamInfo<PlantedCase>& info) { return std::string(info.param.name); });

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

void PrintTo(const MusicCase& c, std::ostream* os) { *os << c.name; }

const QString kNoPlayer =
    "Cannot open '{file}': no player for this music file is set up on this desktop.";
const QString kNoOpener = "Cannot open '{file}': no player for this music file is set up on "
                          "this desktop (its opener, xdg-open, is not installed).";

class MusicTest : public LaunchingTest, public ::testing::WithParamInterface<MusicCase> {};

TEST_P(MusicTest, HandsTheFullPathToTheOpenerAndTellsWhenNoPlayerIsSetUp) {
    const MusicCase& c = GetParam();
    if (c.openerExit < 0) {
        // Without the original PATH: the machine's own opener must not run.
        const QByteArray only = root + "/only";
        ASSERT_EQ(::mkdir(only.constData(), 0755), 0);
        qputenv("PATH", only);
    } else {
        ASSERT_TRUE(standIn(bin + "/xdg-open", {c.openerExit, {}}));
    }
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

    const QList<ProgramRun> started = runs();
    if (c.openerStarted) {
        ASSERT_EQ(started.size(), 1);
        EXPECT_EQ(started[0].tag, "xdg-open");
        EXPECT_EQ(started[0].args, QList<QByteArray>{game + "/" + c.music});
    } else if (!c.goneFirst) {
        EXPECT_TRUE(started.isEmpty());
    }
    QString message = c.message;
    message.replace("{file}", displayName(decodeName(game + "/" + c.music)));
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
    [](const ::testing::TestParamInfo<MusicCase>& info) { return std::string(info.param.name); });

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

            const QList<ProgramRun> started = runs();
            ASSERT_EQ(started.size(), 1);
            EXPECT_EQ(started[0].tag, "xdg-open");
            EXPECT_EQ(started[0].args, QList<QByteArray>{action.address});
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

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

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

    EXPECT_TRUE(runs().isEmpty());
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
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Nothing started is waited for.

TEST_F(LaunchingTest, TheWindowAnswersWhileTheProgramRunsAndNoZombieIsLeft) {
    makeGame("game");
    // It runs until the test opens the FIFO.
    const QByteArray fifo = root + "/go";
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    ASSERT_TRUE(standIn(game + "/JCS", {0, "read line < '" + fifo + "'\n"}));
    ASSERT_TRUE(writeFile(game + "/castle1.j2l", "", 0644));
    Form1& form = showGame();
    ASSERT_NO_FATAL_FAILURE(clickEntry(form.Level, "castle1.j2l"));

    test::clickOn(form.Label1);
    ASSERT_TRUE(waitUntil([this] { return runs().size() == 1; }));
    const ProgramRun run = runs()[0];
    EXPECT_FALSE(finished(run)) << "the click waited for the program";

    // Another click is handled while the program still runs.
    test::clickOn(form.Label2);
    EXPECT_EQ(recorder.messages, QStringList{"Select A Music File First"});
    EXPECT_FALSE(finished(run));

    int fd = -1;
    ASSERT_TRUE(
        waitUntil([&] { return (fd = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK)) >= 0; }));
    ASSERT_EQ(::write(fd, "\n", 1), 1);
    ::close(fd);
    settle();
    EXPECT_TRUE(finished(run));
    EXPECT_FALSE(QFile::exists("/proc/" + QString::number(run.pid)))
        << "the ended program was left a zombie";
    EXPECT_EQ(run.args, QList<QByteArray>{"castle1.j2l"});
}

} // namespace
} // namespace lumiver
