// SPDX-License-Identifier: GPL-3.0-or-later
// The POSIX launcher: programs found in their folder and started with
// posix_spawn, Windows programs through wine, addresses and documents through
// xdg-open, children collected through pidfds. Linux only; the Windows twin
// has launcher_windows_test.
#include "platform/system/child_processes.h"
#include "platform/system/error.h"
#include "platform/system/file_error.h"
#include "platform/system/file_names.h"
#include "platform/system/folder_identity.h"
#include "platform/system/launch_line.h"
#include "platform/system/launcher.h"
#include "platform/system/wine.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "support/fixtures.h"
#include "support/printing.h"
#include "support/stand_ins.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lumiver {
namespace {

using launcher::launch;
using launcher::shellExecute;

// The waits below use qWaitFor, which keeps the event loop running and returns as soon as its
// condition holds, so the full time is spent only when something has gone wrong.
constexpr int kLiveness = 20000; // ms; an upper bound for a child to run, not a speed goal

using test::realPath;
using test::writeFile;

// True once pid has been collected by its parent (us, through the launcher).
bool reaped(pid_t pid) {
    // WNOWAIT leaves an ended child in place, so this question never collects it ahead of the
    // launcher. A running child gives 0, an ended one that is not yet collected gives 0 as well,
    // and only a collected one gives -1 with ECHILD.
    siginfo_t info{};
    return ::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) == -1 && errno == ECHILD;
}

bool stillRunning(pid_t pid) {
    // Cleared first, because with WNOHANG a process id of zero is the only sign that the child has
    // not ended yet.
    siginfo_t info{};
    return ::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
}

class LauncherTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp_.isValid());
        // Paths are kept as bytes from here on, since some cases use names that are not valid
        // UTF-8.
        root_ = encodeName(tmp_.path());
        records_ = root_ + "/records";
        bin_ = root_ + "/bin";
        binWithoutWine_ = root_ + "/bin-without-wine";
        emptyBin_ = root_ + "/empty-bin";
        loaders_ = root_ + "/wine-loaders";
        // The blanks and the ampersand make every start in this folder also a check that its path
        // is neither split nor read by a shell.
        game_ = root_ + "/Jazz Jackrabbit 2 & Co";
        for (const QByteArray& dir : {records_, bin_, binWithoutWine_, emptyBin_, loaders_, game_})
            ASSERT_EQ(::mkdir(dir.constData(), 0755), 0) << dir.constData();
        // Three search folders give the cases their choice: opener and wine, opener alone, or
        // neither.
        ASSERT_TRUE(standIn(bin_ + "/xdg-open", "xdg-open"));
        ASSERT_TRUE(standIn(bin_ + "/wine", "wine"));
        ASSERT_TRUE(standIn(binWithoutWine_ + "/xdg-open", "xdg-open"));

        // qgetenv returns the same empty bytes for an unset and an empty variable, so whether it
        // was set is kept separately.
        hadPath_ = qEnvironmentVariableIsSet("PATH");
        savedPath_ = qgetenv("PATH");
        usePath(bin_ + ":" + savedPath_);
        // Whatever wine the machine has must not decide a case.
        savedLoaders_ = launcher::setWineLoaderFolder(loaders_);
    }

    void TearDown() override {
        launcher::setWineLoaderFolder(savedLoaders_);
        if (hadPath_)
            qputenv("PATH", savedPath_);
        else
            qunsetenv("PATH");
    }

    void usePath(const QByteArray& path) { qputenv("PATH", path); }

    // A stand-in (support/stand_ins.h); `after` holds shell lines it runs
    // once its record is written.
    bool standIn(const QByteArray& path, const QByteArray& name, const QByteArray& after = {}) {
        return test::writeStandIn(path, name, records_, after);
    }

    // Every start recorded since the case began or the last clearRecord().
    const std::vector<test::ProgramRun>& runs() {
        // takeRuns hands over the records, and seen_ keeps them, so a run found by one call is
        // still in the result of the next. The reference is to seen_ itself and changes with the
        // next runs() or clearRecord(); copy it to keep a state.
        for (test::ProgramRun& run : test::takeRuns(records_))
            seen_.push_back(std::move(run));
        return seen_;
    }

    void clearRecord() {
        // Records still on disk are taken in first; otherwise a run of the step before would turn
        // up in the next one.
        runs();
        seen_.clear();
    }

    // Launches, checks the task number, and waits until the child has ended
    // and the launcher has collected it.
    void launchAndWait(const StartLine& line) {
        // The task number is the child's process id, which is what reaped() asks about. Once the
        // child has been collected it has ended, so its record is complete when the caller reads
        // it.
        const long task = launch(line, 2);
        ASSERT_GT(task, 0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return reaped(pid_t(task)); }, kLiveness))
            << "child " << task << " was not reaped";
    }

    // No shell ever ran a command hidden in a name.
    void expectNothingInjected() const {
        // Both places are searched because a command run by a shell would leave its file in that
        // shell's working folder: the game's, or the one this process works in.
        for (const QString& dir : {tmp_.path(), QDir::currentPath()}) {
            // Hidden and System bring in dot files and entries such as dangling links and FIFOs,
            // which a plain listing leaves out.
            QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                it.next();
                // Only the start of the name is compared, since the text after it would become
                // part of the file name: "%PATH% ^& touch pwned.j2l" would leave pwned.j2l.
                EXPECT_FALSE(it.fileName().startsWith(u"pwned")) << qPrintable(it.filePath());
            }
        }
    }

    // Bytes that are not UTF-8 must survive this way into a QString and the launcher's way back,
    // or the cases with such names could not compare equal.
    static QString text(const QByteArray& bytes) { return decodeName(bytes); }

    // Its messages hold what the launcher tells about failed starts. As the first member it is
    // built before the others and destroyed after them.
    test::RecordingServices recorder_;
    test::TempDir tmp_;
    QByteArray root_, records_, bin_, binWithoutWine_, emptyBin_, loaders_, game_;
    QByteArray savedLoaders_;
    bool hadPath_ = false;
    QByteArray savedPath_;
    std::vector<test::ProgramRun> seen_;
};

// --- The rest of the line reaches the program as one untouched argument ---

struct LevelCase {
    const char* name;
    QByteArray level; // as the name box holds it, in bytes
};

using test::PrintTo;

class LevelArgument : public LauncherTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(LevelArgument, ReachesOneProgramAsOneArgumentInItsFolder) {
    ASSERT_TRUE(standIn(game_ + "/JCS", "JCS"));
    const QByteArray level = GetParam().level;

    launchAndWait(StartLine::of(text(game_) + "/JCS", text(level)));

    const std::vector<test::ProgramRun> all = runs();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].name, "JCS");
    // Compared in resolved form, as the working folder a program reports need not be spelt like
    // the path it was started with.
    EXPECT_EQ(all[0].folder, realPath(game_));
    // An empty level must reach the program as no argument at all, not as one empty argument.
    const QList<QByteArray> expected = level.isEmpty() ? QList<QByteArray>{} : QList{level};
    EXPECT_EQ(all[0].arguments, expected);
    expectNothingInjected();
}

// The names carry what a shell would split, expand or run: for "x.j2l\ntouch pwned" the part after
// the newline would be a second command. Blanks at either end and bytes that are not UTF-8 must
// come through unchanged too.
INSTANTIATE_TEST_SUITE_P(
    Names, LevelArgument,
    ::testing::Values(
        LevelCase{"plain", "castle1.j2l"}, LevelCase{"blanks", "my best level.j2l"},
        LevelCase{"semicolon", "a;touch pwned;.j2l"},
        LevelCase{"ampersand", "a & touch pwned &.j2l"}, LevelCase{"pipe", "a|touch pwned|.j2l"},
        LevelCase{"substitution", "$(touch pwned).j2l"},
        LevelCase{"backquotes", "`touch pwned`.j2l"}, LevelCase{"quotes", "it's \"quoted\".j2l"},
        LevelCase{"percent", "%PATH% ^& touch pwned.j2l"}, LevelCase{"glob", "*.j2l"},
        LevelCase{"leadingDash", "-rf.j2l"}, LevelCase{"newline", "two\nlines.j2l"},
        LevelCase{"newlineCommand", "x.j2l\ntouch pwned"},
        LevelCase{"leadingBlank", " leading.j2l"}, LevelCase{"trailingBlanks", "trailing.j2l  "},
        LevelCase{"invalidUtf8", QByteArray("caf\xe9\xff.j2l")},
        LevelCase{"utf8", "ni\xc3\xb1o.j2l"}, LevelCase{"empty", ""}),
    test::RowName());

// This line has no rest, whereas the empty level above has an empty one and so a blank after the
// program; both must start it without arguments.
TEST_F(LauncherTest, ALineEndingInTheProgramStartsItWithoutArgument) {
    ASSERT_TRUE(standIn(game_ + "/Jazz2", "Jazz2"));
    launchAndWait(StartLine::of(text(game_) + "/Jazz2"));
    const std::vector<test::ProgramRun> all = runs();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].name, "Jazz2");
    EXPECT_TRUE(all[0].arguments.isEmpty());
}

// --- Which entry a typed program name means ---

enum class Entry { Program, PlainFile, Folder };

struct NameCase {
    const char* name;
    // Created in the game folder before the launch; with several entries only the expected one may
    // start.
    QList<std::pair<QByteArray, Entry>> entries;
    QByteArray typed;     // what follows the folder in the line
    QByteArray separator; // between folder and name
    QByteArray expected;  // the entry that must start
    bool throughWine;
};

class ProgramName : public LauncherTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(ProgramName, StartsTheMatchingEntry) {
    const NameCase& c = GetParam();
    for (const auto& [name, kind] : c.entries) {
        const QByteArray path = game_ + "/" + name;
        switch (kind) {
        case Entry::Program:
            ASSERT_TRUE(standIn(path, name));
            break;
        case Entry::PlainFile:
            // Without the execute bit: a Windows program is handed to wine as an argument and
            // needs no such mark, while a plain file without a program extension must be skipped.
            ASSERT_TRUE(writeFile(path, "MZ", 0644));
            break;
        case Entry::Folder:
            ASSERT_EQ(::mkdir(path.constData(), 0755), 0);
            break;
        }
    }

    launchAndWait(StartLine::of(text(game_) + text(c.separator) + text(c.typed), "castle1.j2l"));

    const std::vector<test::ProgramRun> all = runs();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].folder, realPath(game_));
    // Through wine the recorded name is wine's, so the chosen entry shows only in the first
    // argument.
    if (c.throughWine) {
        EXPECT_EQ(all[0].name, "wine");
        // Wine is handed the program relative to its working folder, the game's.
        EXPECT_EQ(all[0].arguments, (QList<QByteArray>{"./" + c.expected, "castle1.j2l"}));
    } else {
        EXPECT_EQ(all[0].name, c.expected);
        EXPECT_EQ(all[0].arguments, QList<QByteArray>{"castle1.j2l"});
    }
}

// The rows fix the order of choice. The exact spelling wins over others that differ in case, and a
// bare name over one with .exe. Folders and unmarked files are passed over: with a data file Jazz2
// beside Jazz2.exe, typing Jazz2 starts Jazz2.exe through wine.
INSTANTIATE_TEST_SUITE_P(
    Names, ProgramName,
    ::testing::Values(
        NameCase{"lowerEntry", {{"jazz2", Entry::Program}}, "Jazz2", "/", "jazz2", false},
        NameCase{"upperEntry", {{"JAZZ2", Entry::Program}}, "Jazz2", "/", "JAZZ2", false},
        NameCase{"exactCaseWins",
                 {{"jazz2", Entry::Program}, {"Jazz2", Entry::Program}, {"JAZZ2", Entry::Program}},
                 "Jazz2",
                 "/",
                 "Jazz2",
                 false},
        NameCase{"upperExe", {{"JAZZ2.EXE", Entry::PlainFile}}, "Jazz2", "/", "JAZZ2.EXE", true},
        NameCase{
            "exeTypedLower", {{"Jazz2.exe", Entry::PlainFile}}, "jazz2", "/", "Jazz2.exe", true},
        NameCase{
            "exeTyped", {{"JAZZ2.EXE", Entry::PlainFile}}, "Jazz2.exe", "/", "JAZZ2.EXE", true},
        NameCase{"com", {{"Jcs.Com", Entry::PlainFile}}, "JCS", "/", "Jcs.Com", true},
        NameCase{"bareBeatsExe",
                 {{"Jazz2", Entry::Program}, {"Jazz2.exe", Entry::PlainFile}},
                 "Jazz2",
                 "/",
                 "Jazz2",
                 false},
        NameCase{"dataFileSkipped",
                 {{"Jazz2", Entry::PlainFile}, {"Jazz2.exe", Entry::PlainFile}},
                 "Jazz2",
                 "/",
                 "Jazz2.exe",
                 true},
        NameCase{"folderSkipped",
                 {{"jazz2", Entry::Folder}, {"Jazz2.EXE", Entry::PlainFile}},
                 "Jazz2",
                 "/",
                 "Jazz2.EXE",
                 true},
        NameCase{"exactStemWins",
                 {{"JAZZ2.EXE", Entry::PlainFile}, {"Jazz2.exe", Entry::PlainFile}},
                 "Jazz2",
                 "/",
                 "Jazz2.exe",
                 true},
        NameCase{
            "doubledSeparator", {{"JCS.EXE", Entry::PlainFile}}, "JCS", "//", "JCS.EXE", true}),
    test::RowName());

// --- The item ends where it was joined: a shorter prefix never names the program ---

TEST_F(LauncherTest, AProgramBesideTheFolderNeverTakesOver) {
    // The program lies in "x/a b", so the line's text cut at the blank inside the folder name
    // would read as the program x/a with the rest "b/JCS castle1.j2l".
    const QByteArray x = root_ + "/x";
    ASSERT_EQ(::mkdir(x.constData(), 0755), 0);
    ASSERT_EQ(::mkdir((x + "/a b").constData(), 0755), 0);
    ASSERT_TRUE(standIn(x + "/a b/JCS", "JCS"));
    const StartLine line = StartLine::of(text(x) + "/a b/JCS", "castle1.j2l");

    struct Step {
        const char* name;
        int shorterEntry; // 0 none, 1 a data file "a", 2 a batch file "a.bat", 3 a program "a"
    };
    const Step steps[] = {
        {"no x/a", 0},
        {"x/a is no program", 1},
        {"x/a.bat is a batch file", 2},
        {"x/a is a program", 3},
    };
    // The entries add up from step to step: the data file a is still there when a.bat is added,
    // and the last step writes a program over it. The same line must start the same JCS each time.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        clearRecord();
        if (s.shorterEntry == 1) {
            ASSERT_TRUE(writeFile(x + "/a", "data", 0644));
        } else if (s.shorterEntry == 2) {
            ASSERT_TRUE(standIn(x + "/a.bat", "a.bat"));
        } else if (s.shorterEntry == 3) {
            // The strongest temptation: x/a can now be started, and it would record itself as "a"
            // if the line were cut short.
            ASSERT_TRUE(standIn(x + "/a", "a"));
        }
        launchAndWait(line);
        const std::vector<test::ProgramRun> all = runs();
        ASSERT_EQ(all.size(), 1u);
        EXPECT_EQ(all[0].name, "JCS");
        EXPECT_EQ(all[0].folder, realPath(x + "/a b"));
        EXPECT_EQ(all[0].arguments, QList<QByteArray>{"castle1.j2l"});
    }
}

// --- Lines that start nothing ---

TEST_F(LauncherTest, LinesThatNameNothingStartableFailWithAReason) {
    struct Case {
        const char* name;
        QList<std::pair<QByteArray, Entry>> entries;
        // Chooses between the two search folders that both hold the opener, so that only wine
        // makes the difference.
        bool wineOnPath;
        QString item; // "{game}" stands for the game folder
        std::optional<QString> rest;
        // A part of the message, enough to tell one refusal from another.
        const char* reason;
    };
    // U+2069 closes the direction isolate that is put around a name in messages. Matching it right
    // after /JCS shows that the message names JCS alone and not "JCS castle1.j2l", although a
    // program of that longer name lies in the folder.
    const Case cases[] = {
        {"exe without wine",
         {{"Jazz2.exe", Entry::PlainFile}},
         false,
         "{game}/Jazz2",
         "castle1.j2l",
         "wine is not installed"},
        {"no program", {}, true, "{game}/JCS", "castle1.j2l", "/JCS\u2069': no such program"},
        {"no folder", {}, true, "{game}/nowhere/JCS", "castle1.j2l", "no such program"},
        {"data file",
         {{"JCS", Entry::PlainFile}},
         true,
         "{game}/JCS",
         "castle1.j2l",
         "not marked as a program"},
        {"batch with argument",
         {{"JCS.bat", Entry::Program}},
         true,
         "{game}/JCS",
         "castle1.j2l",
         "batch"},
        {"batch without argument", {{"JCS.cmd", Entry::Program}}, true, "{game}/JCS", "", "batch"},
        {"bare name", {{"JCS", Entry::Program}}, true, "JCS", "castle1.j2l", "no such program"},
        {"program named by the level",
         {{"JCS castle1.j2l", Entry::Program}},
         true,
         "{game}/JCS",
         "castle1.j2l",
         "/JCS\u2069': no such program"},
        {"empty item", {}, true, "", std::nullopt, "names nothing"},
        {"address with a rest", {}, true, "https://example.com/", "castle1.j2l", "nothing after"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder for each row, so the entries of one cannot be found by the next.
        test::TempDir folder(tmp_.path() + "/case-XXXXXX");
        ASSERT_TRUE(folder.isValid());
        const QByteArray game = encodeName(folder.path());
        for (const auto& [name, kind] : c.entries) {
            // The batch files are made as marked programs, so they are refused for what they are
            // and not for a missing execute bit.
            if (kind == Entry::Program)
                ASSERT_TRUE(standIn(game + "/" + name, name));
            else
                ASSERT_TRUE(writeFile(game + "/" + name, "MZ", 0644));
        }
        // The machine's own search path is left out here; a wine installed on it would otherwise
        // start the program that has to fail.
        usePath(c.wineOnPath ? bin_ : binWithoutWine_);
        QString item = c.item;
        item.replace(QStringLiteral("{game}"), text(game));
        try {
            // An empty rest and no rest build different lines, so each row goes through the form
            // it asks for.
            launch(c.rest ? StartLine::of(item, *c.rest) : StartLine::of(item), 2);
            ADD_FAILURE() << "launch did not fail";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
        // A refusal must come before any child is started, not after one has failed.
        EXPECT_TRUE(runs().empty());
    }
}

// --- Windows programs that wine cannot run here ---

// A Windows program whose PE header names its machine (0x14C i386, 0x8664
// x86-64); an empty machine makes a DOS program without PE header.
QByteArray windowsProgram(std::uint16_t machine) {
    QByteArray bytes(0x80, '\0');
    bytes[0] = 'M';
    bytes[1] = 'Z';
    // The field at 0x3C stays zero, so it points to no PE header and the bytes are those of a DOS
    // program.
    if (machine == 0)
        return bytes;
    // The four bytes at 0x3C give the offset of the PE header, 0x40 here. The signature fills 0x40
    // to 0x43 and the machine follows at 0x44.
    bytes[0x3C] = 0x40;
    // The length is given because the signature ends in two NULs, which a plain literal would
    // lose.
    bytes.replace(0x40, 4, QByteArray("PE\0\0", 4));
    // The machine is stored low byte first: 0x8664 becomes 0x64 at 0x44 and 0x86 at 0x45.
    bytes[0x44] = char(machine & 0xFF);
    bytes[0x45] = char(machine >> 8);
    return bytes;
}

constexpr std::uint16_t kI386 = 0x14C, kAmd64 = 0x8664, kNoPe = 0;

struct WineCase {
    const char* name;
    std::uint16_t machine;
    bool wineOnPath;
    QList<QByteArray> loaders; // in the folder Debian puts wine's loaders
    bool starts;
    QList<const char*> says;    // in the message, when it does not start
    QList<const char*> saysNot; // not in it
};

class WindowsProgramCheck : public LauncherTest, public ::testing::WithParamInterface<WineCase> {};

TEST_P(WindowsProgramCheck, StartsOnlyWhatWineCanRunAndNamesWhatIsMissing) {
    const WineCase& c = GetParam();
    const QByteArray program = game_ + "/Jazz2.exe";
    ASSERT_TRUE(writeFile(program, windowsProgram(c.machine), 0644));
    // These go into the folder that SetUp named to the launcher as wine's loader folder, not into
    // the search path, so each row sets the wine command and its loaders independently.
    for (const QByteArray& loader : c.loaders)
        ASSERT_TRUE(standIn(loaders_ + "/" + loader, loader));
    usePath(c.wineOnPath ? bin_ : binWithoutWine_);
    const StartLine line = StartLine::of(text(game_) + "/Jazz2", "castle1.j2l");

    if (c.starts) {
        launchAndWait(line);
        const std::vector<test::ProgramRun> all = runs();
        ASSERT_EQ(all.size(), 1u);
        EXPECT_EQ(all[0].name, "wine");
        EXPECT_EQ(all[0].arguments, (QList<QByteArray>{"./Jazz2.exe", "castle1.j2l"}));
        return;
    }
    try {
        launch(line, 2);
        ADD_FAILURE() << "launch did not fail";
    } catch (const Error& e) {
        const QString what = QString::fromStdString(e.what());
        // The line says Jazz2, but the message has to name the file that was found, Jazz2.exe,
        // with its full path and isolated between quotes.
        EXPECT_TRUE(what.contains(u'\'' + isolatedName(text(program)) + u'\'')) << e.what();
        for (const char* part : c.says)
            EXPECT_TRUE(what.contains(QLatin1StringView(part))) << part << " not in: " << e.what();
        // Advice that does not apply must not appear: a 64-bit program does not ask for wine32,
        // and where wine is already installed only the 32-bit part is named.
        for (const char* part : c.saysNot)
            EXPECT_FALSE(what.contains(QLatin1StringView(part))) << part << " in: " << e.what();
    }
    EXPECT_TRUE(runs().empty());
}

// With wine64 as the only loader, a 32-bit program is refused while a 64-bit one and a DOS one
// start. The same 32-bit program starts once the loader named wine is there, and also when the
// folder holds no loader at all.
INSTANTIATE_TEST_SUITE_P(
    Programs, WindowsProgramCheck,
    ::testing::Values(
        WineCase{"program32WithoutWine",
                 kI386,
                 false,
                 {},
                 false,
                 {"32-bit", "'wine'", "'wine32:i386'", "'dpkg --add-architecture i386'"},
                 {}},
        WineCase{
            "program64WithoutWine", kAmd64, false, {}, false, {"'wine'"}, {"wine32", "32-bit"}},
        WineCase{"dosProgramWithoutWine", kNoPe, false, {}, false, {"'wine'"}, {"wine32"}},
        WineCase{"program32WithoutThe32BitLoader",
                 kI386,
                 true,
                 {"wine64"},
                 false,
                 {"32-bit", "'wine32:i386'", "'dpkg --add-architecture i386'"},
                 {"'wine' and"}},
        WineCase{"program32WithBothLoaders", kI386, true, {"wine", "wine64"}, true, {}, {}},
        WineCase{"program32WithOnlyThe32BitLoader", kI386, true, {"wine"}, true, {}, {}},
        WineCase{"program64WithoutThe32BitLoader", kAmd64, true, {"wine64"}, true, {}, {}},
        WineCase{"dosProgramWithoutThe32BitLoader", kNoPe, true, {"wine64"}, true, {}, {}},
        // A wine not laid out as Debian's (built by hand, wine's own packages)
        // is trusted to run what it is given.
        WineCase{"program32WithAnotherWineLayout", kI386, true, {}, true, {}, {}}),
    test::RowName());

// --- Web and mail addresses go to the desktop's opener ---

TEST_F(LauncherTest, WebAndMailAddressesGoToTheOpener) {
    // The scheme counts in any case, and blanks, ampersands and semicolons belong to the address:
    // each must arrive as one argument, spelt exactly as it was given.
    const QByteArray addresses[] = {
        "https://www.jazz2online.com/",
        "HTTP://example.com/levels?a=1&b=2",
        "http://example.com/a b;touch pwned",
        "mailto:someone@example.com?subject=Jazz 2 levels",
    };
    for (const QByteArray& address : addresses) {
        SCOPED_TRACE(address.constData());
        clearRecord();
        // Built without a rest, since an address followed by one is refused.
        launchAndWait(StartLine::of(text(address)));
        const std::vector<test::ProgramRun> all = runs();
        ASSERT_EQ(all.size(), 1u);
        EXPECT_EQ(all[0].name, "xdg-open");
        EXPECT_EQ(all[0].arguments, QList<QByteArray>{address});
    }
    expectNothingInjected();
}

TEST_F(LauncherTest, AnAddressWithoutOpenerFailsNamingTheMissingProgram) {
    // The opener can be out of reach in two ways, a search path leading to an empty folder and a
    // search path that is itself empty. The message differs with the kind of address, not with the
    // way.
    const struct {
        const char* name;
        QByteArray path;
        const char* address;
        const char* says;
    } cases[] = {
        {"web, no opener on PATH", emptyBin_, "https://www.jazz2online.com/", "no web browser"},
        {"mail, empty PATH", "", "mailto:someone@example.com", "no mail program"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        usePath(c.path);
        try {
            launch(StartLine::of(c.address), 2);
            ADD_FAILURE() << "launch did not fail";
        } catch (const Error& e) {
            const std::string what = e.what();
            const std::string quoted = "'" + isolatedName(c.address).toStdString() + "'";
            EXPECT_NE(what.find(quoted), std::string::npos) << what;
            EXPECT_NE(what.find(c.says), std::string::npos) << what;
        }
    }
    EXPECT_TRUE(runs().empty());
}

// --- Nothing is waited for, and nothing is left a zombie ---

TEST_F(LauncherTest, ReturnsWhileTheProgramRunsAndCollectsItWhenItEnds) {
    const QByteArray fifo = root_ + "/go";
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    ASSERT_TRUE(standIn(game_ + "/Jazz2", "Jazz2", "read line < '" + fifo + "'\n"));

    // A launcher that waited for its program would hang here, as nothing has opened the other end
    // yet.
    const long task = launch(StartLine::of(text(game_) + "/Jazz2", "castle1.j2l"), 2);
    ASSERT_GT(task, 0);
    const pid_t pid = pid_t(task);
    // The program is blocked on the fifo until we open it, so it still runs.
    EXPECT_TRUE(stillRunning(pid));

    // Opening for writing without blocking fails until the program has the FIFO open for reading,
    // so it is tried again until then. A blocking open would hang for good if the program never
    // got that far.
    int fd = -1;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (fd = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK)) >= 0; }, kLiveness));
    // The newline completes the program's read, after which it runs to its end.
    ASSERT_EQ(::write(fd, "\n", 1), 1);
    ::close(fd);

    EXPECT_TRUE(QTest::qWaitFor([&] { return reaped(pid); }, kLiveness));
    const std::vector<test::ProgramRun> all = runs();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].arguments, QList<QByteArray>{"castle1.j2l"});
}

// Whether children are collected through their pidfds or, where the kernel
// or a sandbox has none, by the timer: either way every child is collected
// and a failure in its first seconds is told.
class CollectedEitherWay : public LauncherTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        LauncherTest::SetUp();
        // The setting belongs to the whole process, and usePidfds returns the one before it, so
        // TearDown can put it back for the cases that follow.
        saved_ = launcher::usePidfds(GetParam());
    }
    void TearDown() override {
        launcher::usePidfds(saved_);
        LauncherTest::TearDown();
    }
    bool saved_ = true;
};

// One child is held on a FIFO while another, started later, fails at once. The later one must be
// collected and its failure told while the earlier still runs, so neither way of collecting may
// wait for children in the order of their start.
TEST_P(CollectedEitherWay, EveryChildIsCollectedAndAnEarlyFailureTold) {
    const QByteArray fifo = root_ + "/go";
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    ASSERT_TRUE(standIn(game_ + "/JCS", "JCS", "read line < '" + fifo + "'\n"));
    ASSERT_TRUE(standIn(game_ + "/Jazz2", "Jazz2", "echo 'no such level' >&2\nexit 3\n"));

    const pid_t held = pid_t(launch(StartLine::of(text(game_) + "/JCS", "castle1.j2l"), 2));
    ASSERT_GT(held, 0);
    const pid_t failing = pid_t(launch(StartLine::of(text(game_) + "/Jazz2", "castle1.j2l"), 2));
    ASSERT_GT(failing, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return reaped(failing); }, kLiveness));
    // A second wait, because the message need not be there yet at the moment the child is
    // collected.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !recorder_.messages.isEmpty(); }, kLiveness));
    // The whole list is compared: one message, with the program's path, its exit status 3 and the
    // line it wrote on its error output, and nothing about the child still held.
    EXPECT_EQ(recorder_.messages,
              QStringList{"'" + isolatedName(text(game_) + "/Jazz2") +
                          "' ended with exit status 3 right after it started.\n\nThe last it "
                          "wrote on its error output:\nno such level"});
    EXPECT_TRUE(stillRunning(held));

    int fd = -1;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (fd = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK)) >= 0; }, kLiveness));
    ASSERT_EQ(::write(fd, "\n", 1), 1);
    ::close(fd);
    EXPECT_TRUE(QTest::qWaitFor([&] { return reaped(held); }, kLiveness));
}

INSTANTIATE_TEST_SUITE_P(Collectors, CollectedEitherWay, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "ThroughPidfds" : "ThroughTheTimer");
                         });

// A start from another thread than the application's (long work's, say) is
// watched all the same: collected, and its failure told on the
// application's thread.
TEST_F(LauncherTest, AStartFromAnotherThreadIsWatchedAndCollected) {
    ASSERT_TRUE(standIn(game_ + "/Jazz2", "Jazz2", "exit 5\n"));
    long task = 0;
    std::thread starter(
        [&] { task = launch(StartLine::of(text(game_) + "/Jazz2", "castle1.j2l"), 2); });
    // The thread is joined before task is read, so its write is complete and the two threads do
    // not race.
    starter.join();
    ASSERT_GT(task, 0);

    // Waiting here keeps the event loop of this thread running, which the collecting and the
    // message depend on once the starting thread has gone.
    EXPECT_TRUE(QTest::qWaitFor([&] { return reaped(pid_t(task)); }, kLiveness));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !recorder_.messages.isEmpty(); }, kLiveness));
    // This program wrote nothing on its error output, so the message ends after its first sentence
    // instead of adding an empty quotation.
    EXPECT_EQ(recorder_.messages,
              QStringList{"'" + isolatedName(text(game_) + "/Jazz2") +
                          "' ended with exit status 5 right after it started."});
}

// --- Opening documents ---

TEST_F(LauncherTest, ShellExecuteFollowsTheOldResultConvention) {
    const QByteArray music = root_ + "/music";
    ASSERT_EQ(::mkdir(music.constData(), 0755), 0);
    const QByteArray song = music + "/song.xm";
    // Two bytes of this name are not valid UTF-8; the opener must receive them as they are on
    // disk.
    const QByteArray odd = music + "/m\xe9\xff.it";
    const QByteArray blanks = music + "/my song; touch pwned.j2b";
    const QByteArray dangling = music + "/gone.mod";
    ASSERT_TRUE(writeFile(song, "music", 0644));
    ASSERT_TRUE(writeFile(odd, "music", 0644));
    ASSERT_TRUE(writeFile(blanks, "music", 0644));
    // The target does not exist, yet the link itself does, so it counts as a file to open and not
    // as a missing one.
    ASSERT_EQ(::symlink("nowhere.mod", dangling.constData()), 0);

    // The outcomes in the numbers of the Windows call: 2 for a file not found, 31 for no program
    // to open it with, and anything above 32 for success.
    enum class Want { Missing, NoOpener, Opened };
    struct Case {
        const char* name;
        QByteArray path; // PATH for the call
        const char* operation;
        QByteArray file;
        const char* directory;
        Want want;
        QByteArray opened; // what the opener receives
    };
    const QByteArray withOpener = bin_;
    // Doubled separators are reduced and a relative name is joined to its directory, so several
    // rows expect the same song path at the opener. The operation "print" is refused although the
    // opener is there, as only "open" or none at all leads to it.
    const Case cases[] = {
        {"missing file", withOpener, nullptr, music + "/none.j2b", nullptr, Want::Missing, {}},
        {"missing folder",
         withOpener,
         nullptr,
         root_ + "/none/song.j2b",
         nullptr,
         Want::Missing,
         {}},
        {"no file", withOpener, nullptr, {}, nullptr, Want::Missing, {}},
        {"empty PATH", "", nullptr, song, nullptr, Want::NoOpener, {}},
        {"no opener on PATH", emptyBin_, nullptr, song, nullptr, Want::NoOpener, {}},
        {"default action", withOpener, nullptr, song, nullptr, Want::Opened, song},
        {"open", withOpener, "open", song, nullptr, Want::Opened, song},
        {"other operation", withOpener, "print", song, nullptr, Want::NoOpener, {}},
        {"doubled separators", withOpener, nullptr, music + "//song.xm", nullptr, Want::Opened,
         song},
        {"root text", withOpener, nullptr, root_ + "//music///song.xm", nullptr, Want::Opened,
         song},
        {"invalid UTF-8", withOpener, nullptr, odd, nullptr, Want::Opened, odd},
        {"shell characters", withOpener, nullptr, blanks, nullptr, Want::Opened, blanks},
        {"dangling link", withOpener, nullptr, dangling, nullptr, Want::Opened, dangling},
        {"relative to directory", withOpener, nullptr, "song.xm", music.constData(), Want::Opened,
         song},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearRecord();
        usePath(c.path);
        // The row without a file has null bytes, which are passed on as a null pointer and not as
        // an empty name.
        const std::intptr_t result =
            shellExecute(nullptr, c.operation, c.file.isNull() ? nullptr : c.file.constData(),
                         nullptr, c.directory, 1);
        switch (c.want) {
        case Want::Missing:
            EXPECT_EQ(result, 2);
            break;
        case Want::NoOpener:
            EXPECT_EQ(result, 31);
            break;
        case Want::Opened:
            EXPECT_GT(result, 32);
            break;
        }
        if (c.want != Want::Opened) {
            EXPECT_TRUE(runs().empty());
            continue;
        }
        // The result only says that the start succeeded and is not used as a process id, so the
        // wait is for the opener's record instead of for its end.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !runs().empty(); }, kLiveness));
        const std::vector<test::ProgramRun> all = runs();
        ASSERT_EQ(all.size(), 1u);
        EXPECT_EQ(all[0].name, "xdg-open");
        EXPECT_EQ(all[0].arguments, QList<QByteArray>{c.opened});
    }
    expectNothingInjected();
    // The two calls that found no opener at all are told, once no handler runs.
    const QString told = "Cannot open '" + isolatedName(text(song)) +
                         "': no player for this music file is set up on this desktop (its "
                         "opener, xdg-open, is not installed).";
    EXPECT_TRUE(QTest::qWaitFor([&] { return recorder_.messages.size() >= 2; }, kLiveness));
    // Exactly two messages: the rows with the empty search path and the one without an opener. The
    // "print" row also returned 31 but adds no message, and neither do the missing files.
    EXPECT_EQ(recorder_.messages, (QStringList{told, told}));
}

TEST_F(LauncherTest, ShellExecuteKeepsALeadingDashFromReadingAsAnOption) {
    const QByteArray music = root_ + "/music";
    ASSERT_EQ(::mkdir(music.constData(), 0755), 0);
    ASSERT_TRUE(writeFile(music + "/-v.j2b", "music", 0644));
    const QString saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(text(music)));
    const std::intptr_t result = shellExecute(nullptr, nullptr, "-v.j2b", nullptr, nullptr, 1);
    // Put back before anything is checked, so a failing check cannot leave the process in a folder
    // that is about to be removed.
    QDir::setCurrent(saved);
    EXPECT_GT(result, 32);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !runs().empty(); }, kLiveness));
    // The name is given without a directory, so its dash would come first in the argument; "./" in
    // front names the same file and cannot read as an option.
    EXPECT_EQ(runs()[0].arguments, QList<QByteArray>{"./-v.j2b"});
}

// --- The folder a launch looks in is the one whose identity it was given ---

// How the game folder has changed since its identity was taken.
enum class Change { None, SwappedForALink, Gone };

struct IdentityCase {
    const char* name;
    bool document; // opens a file of the folder instead of starting its program
    Change change;
};

class FolderIdentityCheck : public LauncherTest,
                            public ::testing::WithParamInterface<IdentityCase> {};

TEST_P(FolderIdentityCheck, StartsOnlyInTheFolderItWasGiven) {
    const IdentityCase& c = GetParam();
    const QByteArray other = root_ + "/other";
    ASSERT_EQ(::mkdir(other.constData(), 0755), 0);
    for (const QByteArray& folder : {game_, other}) {
        ASSERT_TRUE(standIn(folder + "/JCS", folder == game_ ? "game JCS" : "other JCS"));
        // Both folders hold the program and the music file, so after the swap the path still leads
        // to something that could be opened; only the folder's identity is wrong.
        ASSERT_TRUE(writeFile(folder + "/boss.mod", "", 0644));
    }
    // Taken before the folder is changed, as the program would when it shows a folder and launches
    // from it later.
    const FolderId shown = folderIdOf(text(game_));
    ASSERT_TRUE(shown.known);
    if (c.change != Change::None) {
        // Renamed and not deleted: the old folder lives on under another name, so its identity
        // cannot be given to a new one.
        ASSERT_EQ(::rename(game_.constData(), (root_ + "/moved").constData()), 0);
    }
    if (c.change == Change::SwappedForALink) {
        ASSERT_EQ(::symlink(other.constData(), game_.constData()), 0);
    }
    const QByteArray music = game_ + "/boss.mod";

    // Stays empty when nothing is thrown, so the same variable serves the unchanged folder and the
    // two changed ones.
    std::optional<FileFailure> failure;
    try {
        if (c.document) {
            EXPECT_GT(shellExecute(nullptr, nullptr, music.constData(), nullptr, nullptr, 1, shown),
                      32);
        } else {
            EXPECT_GT(launch(StartLine::of(text(game_) + "/JCS", "castle1.j2l"), 2, shown), 0);
        }
    } catch (const FileError& e) {
        // The failure is laid to the source side, the folder being started from.
        EXPECT_EQ(e.side(), FileSide::Source);
        failure = e.failure();
    }

    if (c.change == Change::None) {
        EXPECT_FALSE(failure.has_value());
        // The launch returns before the child has done its work, so the record is waited for.
        ASSERT_TRUE(QTest::qWaitFor([&] { return runs().size() == 1u; }, kLiveness));
        const test::ProgramRun run = runs()[0];
        EXPECT_EQ(run.name, c.document ? "xdg-open" : "game JCS");
        EXPECT_EQ(run.arguments,
                  c.document ? QList<QByteArray>{music} : QList<QByteArray>{"castle1.j2l"});
        // The working folder is compared for a program only; for a document just the opener and
        // the path handed to it count.
        if (!c.document) {
            EXPECT_EQ(run.folder, realPath(game_));
        }
        return;
    }
    // A path that leads nowhere and a path that leads to another folder are told apart, and in
    // both cases nothing may have started.
    EXPECT_EQ(failure,
              c.change == Change::Gone ? FileFailure::FolderGone : FileFailure::FolderChanged);
    // The streamed part is evaluated only when the check fails, so the first run is not asked for
    // while the list is empty.
    EXPECT_TRUE(runs().empty()) << runs()[0].name.constData() << " started";
}

INSTANTIATE_TEST_SUITE_P(
    Changes, FolderIdentityCheck,
    ::testing::Values(IdentityCase{"ProgramInTheSameFolder", false, Change::None},
                      IdentityCase{"ProgramAfterASwap", false, Change::SwappedForALink},
                      IdentityCase{"ProgramInAGoneFolder", false, Change::Gone},
                      IdentityCase{"DocumentInTheSameFolder", true, Change::None},
                      IdentityCase{"DocumentAfterASwap", true, Change::SwappedForALink},
                      IdentityCase{"DocumentInAGoneFolder", true, Change::Gone}),
    test::RowName());

} // namespace
} // namespace lumiver
