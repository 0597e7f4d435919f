// SPDX-License-Identifier: GPL-3.0-or-later
// The real program's command line: what it answers and refuses before any
// window, the folder it starts in, and the one folder it keeps between runs.
// Each run gets a home and a settings folder of its own; on Windows the kept
// folder is in the registry, which this program's cases take in turn. The
// folder a run starts in is read from outside, as the process's working
// folder once its first window shows: on Linux on a virtual display (Xvfb,
// xdotool, xprop); on Windows on the offscreen platform once the program
// waits for input. How a run ends and what it keeps is driven on a display
// on both: on Linux through X11 and POSIX signals, on Windows through the
// windows of Qt's windows platform on Wine's desktop (Win32 messages).

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

#ifndef _WIN32
#include <signal.h>
#include <sys/stat.h>
#endif

#include "support/fixtures.h"
#include "support/printing.h"
#include "support/raw_files.h"
#include "support/running_program.h"
#include "support/waiting.h"
#ifndef _WIN32
#include "support/virtual_display.h"
#endif

#ifndef LUMIVER_APP_PATH
#error "LUMIVER_APP_PATH must name the program under test"
#endif

namespace lumiver {
namespace {

const QString kMainCaption = "Lumiver - Easter Edition '01";
constexpr const char* kKeptKey = "lastSourceFolder";

// A temporary root holding the folders a run may start in, a home and a
// settings folder. "removed" is named, never made.
class ProgramFolders : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root_.isValid());
        for (const char* name : {"start", "given", "other", "home", "config", "run", kBeyondAscii})
            ASSERT_TRUE(test::makeFolder(path(name))) << name;
#ifdef _WIN32
        forgetKept();
#else
        ASSERT_TRUE(test::makeFolder(path(kOdd)));
#endif
        QFile file(QString::fromUtf8(path("start") + "/level.j2l"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
#ifdef _WIN32
    void TearDown() override { forgetKept(); }
#endif

    // Letters of two scripts beyond ASCII (Greek, and Latin with an accent),
    // as UTF-8.
    static constexpr const char* kBeyondAscii = "\xce\x9b\xce\xac\xce\xb2\xce\xb1 caf\xc3\xa9";
#ifndef _WIN32
    // A folder name that is not UTF-8: kept and restored byte for byte.
    static constexpr const char* kOdd = "caf\xe9";
    // What a lossy decoding makes of it: U+FFFD for the byte.
    static constexpr const char* kLookAlike = "caf\xef\xbf\xbd";
#endif

    QByteArray path(const QByteArray& name) const { return root_.path().toUtf8() + "/" + name; }

    // A folder of `path` as the system names a working folder.
    static QByteArray asWorkingFolder(const QByteArray& folder) {
#ifdef _WIN32
        return test::platformPath(QString::fromUtf8(folder)).toUtf8();
#else
        return folder;
#endif
    }

#ifdef _WIN32
    // Where the program keeps its folder: the registry, read and written
    // here as the program does.
    static QSettings* settings() {
        static QSettings s(QSettings::NativeFormat, QSettings::UserScope, "lumiver", "lumiver");
        s.sync();
        return &s;
    }
    static void forgetKept() {
        settings()->remove(kKeptKey);
        settings()->sync();
    }
    void keep(const QByteArray& folder) {
        settings()->setValue(kKeptKey, folder);
        settings()->sync();
    }
    std::optional<QByteArray> kept() const {
        const QVariant v = settings()->value(kKeptKey);
#else
    QString settingsFile() const {
        return QString::fromUtf8(path("config")) + "/lumiver/lumiver.conf";
    }
    void keep(const QByteArray& folder) {
        QSettings s(settingsFile(), QSettings::IniFormat);
        s.setValue(kKeptKey, folder);
    }
    std::optional<QByteArray> kept() const {
        const QSettings s(settingsFile(), QSettings::IniFormat);
        const QVariant v = s.value(kKeptKey);
#endif
        if (!v.isValid())
            return std::nullopt;
        return v.toByteArray();
    }

    // The program's environment: its own home and settings, no display.
    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", QString::fromUtf8(path("home")));
        env.insert("XDG_CONFIG_HOME", QString::fromUtf8(path("config")));
        env.insert("XDG_RUNTIME_DIR", QString::fromUtf8(path("run")));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        return env;
    }

    // "{start}", "{given}", "{gone}", "{beyond}", "{file}" in an argument
    // name the folders above.
    QStringList arguments(const std::vector<const char*>& args) const {
        QStringList out;
        for (const char* a : args) {
            QString arg = a;
            arg.replace("{start}", QString::fromUtf8(path("start")));
            arg.replace("{given}", QString::fromUtf8(path("given")));
            arg.replace("{gone}", QString::fromUtf8(path("removed")));
            arg.replace("{beyond}", QString::fromUtf8(path(kBeyondAscii)));
            arg.replace("{file}", QString::fromUtf8(path("start") + "/level.j2l"));
            out << arg;
        }
        return out;
    }

    test::TempDir root_;
};

// What the program wrote on a channel; Windows' C runtime ends its lines
// with CR LF.
QString written(const QByteArray& bytes) {
    QString text = QString::fromUtf8(bytes);
#ifdef _WIN32
    text.replace("\r\n", "\n");
#endif
    return text;
}

// Runs that end before any window: help, version, refusals.
enum class Display { Offscreen, None, NotAnswering };

struct EndsAtOnce {
    const char* name;
    std::vector<const char*> args;
    Display display;
    int status;
    const char* out;  // pattern the standard output matches
    const char* line; // pattern of the one line on stderr; nullptr: stderr stays empty
};
using test::PrintTo;

class CommandLineEndsAtOnce : public ProgramFolders,
                              public ::testing::WithParamInterface<EndsAtOnce> {};

TEST_P(CommandLineEndsAtOnce, AnswersWithItsStatusAndNoWindow) {
    const EndsAtOnce& c = GetParam();
    QProcessEnvironment env = environment();
    if (c.display != Display::Offscreen)
        env.remove("QT_QPA_PLATFORM");
    if (c.display == Display::NotAnswering) {
        // A display number no server listens on.
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("DISPLAY",
                   ":" + QString::number(4000 + QCoreApplication::applicationPid() % 1000));
    }
    QProcess run;
    run.setProcessEnvironment(env);
    run.setWorkingDirectory(QString::fromUtf8(path("start")));
    run.start(LUMIVER_APP_PATH, arguments(c.args));
    ASSERT_TRUE(run.waitForStarted(10000));
    // A window would keep it running: it must end by itself.
    ASSERT_TRUE(run.waitForFinished(30000)) << "still running";
    ASSERT_EQ(run.exitStatus(), QProcess::NormalExit) << "crashed or aborted";
    EXPECT_EQ(run.exitCode(), c.status);

    const QString out = written(run.readAllStandardOutput());
    EXPECT_TRUE(QRegularExpression(c.out).match(out).hasMatch()) << out.toStdString();
    const QString err = written(run.readAllStandardError());
    if (!c.line) {
        EXPECT_EQ(err, "");
        return;
    }
    EXPECT_EQ(err.count('\n'), 1) << err.toStdString();
    EXPECT_TRUE(err.endsWith('\n')) << err.toStdString();
    EXPECT_TRUE(QRegularExpression(QString("^lumiver: ") + c.line + "\n$").match(err).hasMatch())
        << err.toStdString();
    EXPECT_FALSE(kept()) << "nothing is kept by a run that ends here";
}

// Why a name with control characters is no folder to open: on Linux there is
// none of that name; Windows takes such characters in no name.
#ifdef _WIN32
#define LUMIVER_BAD_NAME_REASON "not a valid name"
#else
#define LUMIVER_BAD_NAME_REASON "No such file or directory"
#endif

const EndsAtOnce kEndsAtOnce[] = {
    {"Help",
     {"--help"},
     Display::Offscreen,
     0,
     "^Usage: lumiver \\[--resume\\] \\[FOLDER\\]\n(.*\n)*  -h, --help",
     nullptr},
    {"HelpWithoutDisplay", {"--help"}, Display::None, 0, "^Usage: ", nullptr},
    {"ShortHelp",
     {"-h"},
     Display::Offscreen,
     0,
     "^Usage: lumiver \\[--resume\\] \\[FOLDER\\]\n(.*\n)*  -v, --version",
     nullptr},
    {"ShortVersion", {"-v"}, Display::None, 0, "^lumiver " LUMIVER_VERSION "\n$", nullptr},
    {"Version", {"--version"}, Display::Offscreen, 0, "^lumiver " LUMIVER_VERSION "\n$", nullptr},
    {"VersionAfterAFolder", {"{given}", "--version"}, Display::Offscreen, 0, "^lumiver ", nullptr},
    {"UnknownOption",
     {"--frobnicate"},
     Display::Offscreen,
     2,
     "^$",
     "unknown option '--frobnicate'.*"},
    {"UnknownShortOption", {"-r"}, Display::Offscreen, 2, "^$", "unknown option '-r'.*"},
    {"UnknownOptionBeforeHelp",
     {"--frobnicate", "--help"},
     Display::Offscreen,
     2,
     "^$",
     "unknown option '--frobnicate'.*"},
    // A name from outside shows on stderr as the window shows names: a
    // terminal's escape sequence is written out, never obeyed.
    {"UnknownOptionWithATerminalEscape",
     {"--\x1b]2;owned\x07\x1b[2J"},
     Display::Offscreen,
     2,
     "^$",
     "unknown option '--\\\\x1b\\]2;owned\\\\x07\\\\x1b\\[2J'.*"},
    {"FolderWithATerminalEscapeAndANewline",
     {"{start}/\x1b[31mred\nline"},
     Display::Offscreen,
     2,
     "^$",
     "cannot open the folder '.*/start/\\\\x1b\\[31mred\\\\nline': " LUMIVER_BAD_NAME_REASON},
    {"FolderThatDoesNotExist",
     {"{gone}"},
     Display::Offscreen,
     2,
     "^$",
     "cannot open the folder '.*/removed': No such file or directory"},
    {"FileForAFolder",
     {"{file}"},
     Display::Offscreen,
     2,
     "^$",
     "cannot open the folder '.*/level.j2l': not a folder"},
    {"TwoFolders",
     {"{start}", "{given}"},
     Display::Offscreen,
     2,
     "^$",
     "one folder at most, not also '.*/given'"},
// A display server to open windows on is X11's or Wayland's; Windows
// has its desktop always.
#ifndef _WIN32
    {"NoX11OrWaylandDisplay", {}, Display::None, 1, "^$", "no display to open a window on.*"},
    {"NoX11OrWaylandDisplayWithAFolder",
     {"--resume", "{given}"},
     Display::None,
     1,
     "^$",
     "no display to open a window on.*"},
    {"X11DisplayThatDoesNotAnswer",
     {},
     Display::NotAnswering,
     1,
     "^$",
     "cannot open a window: .*display.*"},
#endif
};

INSTANTIATE_TEST_SUITE_P(Cases, CommandLineEndsAtOnce, ::testing::ValuesIn(kEndsAtOnce),
                         test::RowName());

// Runs that open their windows: on Linux on a virtual display, on Windows
// on the offscreen platform.
class ProgramOnDisplay : public ProgramFolders {
protected:
    void SetUp() override {
#ifndef _WIN32
        const QString missing = test::VirtualDisplay::missingTools();
        if (!missing.isEmpty())
            GTEST_SKIP() << missing.toStdString();
#endif
        ProgramFolders::SetUp();
#ifndef _WIN32
        ASSERT_FALSE(display_.name().isEmpty()) << "Xvfb did not start";
#endif
    }
    void TearDown() override {
        if (app_.state() != QProcess::NotRunning) {
            app_.kill();
            app_.waitForFinished(5000);
        }
        ProgramFolders::TearDown();
    }

    // With `keepErrors`, what the program writes on stderr is kept for
    // errorLines() instead of passed on.
    void start(const QStringList& args, bool keepErrors = false) {
        startIn(environment(), args, keepErrors);
    }
    void startIn(QProcessEnvironment env, const QStringList& args, bool keepErrors) {
#ifndef _WIN32
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("DISPLAY", display_.name());
#endif
        app_.setProcessEnvironment(env);
        app_.setWorkingDirectory(QString::fromUtf8(path("start")));
        app_.setProcessChannelMode(keepErrors ? QProcess::SeparateChannels
                                              : QProcess::ForwardedErrorChannel);
        app_.setStandardOutputFile(QProcess::nullDevice());
        app_.start(LUMIVER_APP_PATH, args);
        ASSERT_TRUE(app_.waitForStarted(10000));
    }

    // Whether the program's first window came up.
    bool waitForFirstWindow() {
#ifdef _WIN32
        return test::waitUntilTakingInput(app_.processId(), 30000);
#else
        return waitForWindow().has_value();
#endif
    }

    QByteArray workingFolder() const { return test::workingFolderOf(app_.processId()); }

    // Its exit status once it ends by itself, or -1.
    int waitForExit() {
        if (!app_.waitForFinished(20000) || app_.exitStatus() != QProcess::NormalExit)
            return -1;
        return app_.exitCode();
    }

    // The lines the program itself wrote on stderr (Qt's own left out).
    QStringList errorLines() {
        QStringList ours;
        for (const QString& line : QString::fromUtf8(app_.readAllStandardError()).split('\n')) {
            if (line.startsWith("lumiver: "))
                ours << line;
        }
        return ours;
    }

#ifndef _WIN32
    // The first shown window whose caption is `caption`, or any when empty.
    std::optional<test::VirtualDisplay::Shown> waitForWindow(const QString& caption = {}) {
        std::optional<test::VirtualDisplay::Shown> shown;
        test::waitUntil(
            [&] {
                for (const auto& w : display_.windowsOf(app_.processId())) {
                    if (!shown && (caption.isEmpty() || w.caption == caption))
                        shown = w;
                }
                return shown || app_.state() != QProcess::Running;
            },
            30000);
        return shown;
    }

    // "Quit Program", where it shows under the menu bar of the main window.
    void quitProgram(const test::VirtualDisplay::Shown& main) {
        const int menuBar = main.geometry.height() - 297;
        ASSERT_TRUE(
            display_.tool("/usr/bin/xdotool", {"mousemove", "--window", main.id, "368",
                                               QString::number(menuBar + 160), "click", "1"}));
    }

    test::VirtualDisplay display_;
#endif
    QProcess app_;
};

// What the settings file holds: nothing, a folder kept as an earlier
// Lumiver kept it, or what Lumiver does not write: a folder's name cut
// short by a NUL, a hand-written value with a raw byte that is not UTF-8
// (whose lossy reading names a look-alike folder that exists too), a FIFO
// in the file's place.
enum class Kept {
    Nothing,
    Other,
    Removed,
    BeyondAscii,
    NotUtf8,
    NulAfterAFolder,
    RawByteByHand,
    Fifo
};
enum class Expect { Start, Given, Other, BeyondAscii, NotUtf8 };

struct StartCase {
    const char* name;
    Kept kept;
    std::vector<const char*> args;
    Expect folder;
};
class StartFolder : public ProgramOnDisplay, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartFolder, IsTheWorkingFolderWhenTheFirstWindowShows) {
    const StartCase& c = GetParam();
    switch (c.kept) {
    case Kept::Nothing:
        break;
    case Kept::Other:
        keep(path("other"));
        break;
    case Kept::Removed:
        keep(path("removed"));
        break;
    case Kept::BeyondAscii:
        keep(path(kBeyondAscii));
        break;
    case Kept::NulAfterAFolder:
        keep(path("other") + QByteArray(1, '\0') + "junk");
        break;
#ifdef _WIN32
    default:
        FAIL() << "a row of Linux's";
#else
    case Kept::NotUtf8:
        keep(path(kOdd));
        break;
    case Kept::RawByteByHand:
        ASSERT_EQ(::mkdir(path(kLookAlike).constData(), 0700), 0);
        ASSERT_EQ(::mkdir(path("config/lumiver").constData(), 0700), 0);
        ASSERT_EQ(
            test::writeFileBytes(
                path("config/lumiver/lumiver.conf"),
                ("[General]\nlastSourceFolder=@ByteArray(" + path(kOdd) + ")\n").toStdString()),
            "");
        break;
    case Kept::Fifo:
        ASSERT_EQ(::mkdir(path("config/lumiver").constData(), 0700), 0);
        ASSERT_EQ(::mkfifo(path("config/lumiver/lumiver.conf").constData(), 0600), 0);
        break;
#endif
    }
    start(arguments(c.args));
    ASSERT_TRUE(waitForFirstWindow()) << "no window came up";
    QByteArray expected;
    switch (c.folder) {
    case Expect::Start:
        expected = path("start");
        break;
    case Expect::Given:
        expected = path("given");
        break;
    case Expect::Other:
        expected = path("other");
        break;
    case Expect::BeyondAscii:
        expected = path(kBeyondAscii);
        break;
    case Expect::NotUtf8:
#ifndef _WIN32
        expected = path(kOdd);
#endif
        break;
    }
    EXPECT_EQ(workingFolder(), asWorkingFolder(expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartFolder,
    ::testing::Values(
        StartCase{"Neither", Kept::Nothing, {}, Expect::Start},
        StartCase{"NeitherIgnoresTheKeptFolder", Kept::Other, {}, Expect::Start},
        StartCase{"FolderGiven", Kept::Nothing, {"{given}"}, Expect::Given},
        StartCase{"FolderAfterTwoDashes", Kept::Nothing, {"--", "{given}"}, Expect::Given},
        StartCase{"FolderGivenBeyondAscii", Kept::Nothing, {"{beyond}"}, Expect::BeyondAscii},
        StartCase{"ResumeToTheKeptFolder", Kept::Other, {"--resume"}, Expect::Other},
        StartCase{
            "ResumeToAFolderBeyondAscii", Kept::BeyondAscii, {"--resume"}, Expect::BeyondAscii},
        StartCase{"ResumeWhenTheKeptFolderIsGone", Kept::Removed, {"--resume"}, Expect::Start},
        StartCase{"ResumeWithNothingKept", Kept::Nothing, {"--resume"}, Expect::Start},
        StartCase{"ResumeNotCutShortByANul", Kept::NulAfterAFolder, {"--resume"}, Expect::Start},
        StartCase{"FolderWinsOverResume", Kept::Other, {"--resume", "{given}"}, Expect::Given},
        StartCase{
            "FolderBeforeResumeWinsToo", Kept::Other, {"{given}", "--resume"}, Expect::Given}),
    test::RowName());

#ifdef _WIN32
// How a user ends the program on the Windows desktop: the main window's
// close button (the close request quits as "Quit Program" does), the end of
// the session, and a key or a close request while only the splash shows.
enum class WindowsEnding{
    CloseRequest, SessionEnd,
    SessionEndToTheMainWindowAlone, // the process ended as soon as it has answered
    KeyOnTheSplash, CloseRequestToTheSplash};

struct WindowsEndCase {
    const char* name;
    WindowsEnding ending;
    bool beyondAscii; // the run starts in the folder named beyond ASCII, else in "given"
    bool keepsTheShownFolder;
};
class KeptFolderOnWindows : public ProgramOnDisplay,
                            public ::testing::WithParamInterface<WindowsEndCase> {
protected:
    void SetUp() override {
        // Qt's windows platform shows its windows through Wine's own, on
        // the X display Wine runs on; tools/dev windows-test gives it one.
        display_ = qEnvironmentVariable("DISPLAY");
        if (display_.isEmpty())
            GTEST_SKIP() << "no display for Wine to show windows on (DISPLAY is not set)";
        ProgramOnDisplay::SetUp();
    }
    QString display_;
};

// A folder as the main window shows it: with backslashes and the drive's
// letter in lower case.
QByteArray shownAs(const QByteArray& folder) {
    QByteArray shown = test::platformPath(QString::fromUtf8(folder)).toUtf8();
    if (shown.size() > 1 && shown[1] == ':')
        shown[0] = char(QChar::toLower(ushort(shown[0])));
    return shown;
}

TEST_P(KeptFolderOnWindows, IsTheSourceFolderShownWhenTheProgramLastEndedNormally) {
    const WindowsEndCase& c = GetParam();
    keep(path("other"));
    // As a user starts it: no platform chosen, so Qt's windows platform.
    QProcessEnvironment env = environment();
    env.remove("QT_QPA_PLATFORM");
    env.insert("DISPLAY", display_);
    const QByteArray folder = path(c.beyondAscii ? kBeyondAscii : "given");
    startIn(env, {QString::fromUtf8(folder)}, false);
    const qint64 pid = app_.processId();
    switch (c.ending) {
    case WindowsEnding::KeyOnTheSplash:
    case WindowsEnding::CloseRequestToTheSplash: {
        // The first window to show.
        const test::WindowId splash = test::waitForShownWindow(pid, std::nullopt, 60000);
        ASSERT_NE(splash, 0u) << "no splash came up";
        ASSERT_TRUE(c.ending == WindowsEnding::KeyOnTheSplash ? test::typeKey(splash, 'a')
                                                              : test::askToClose(splash));
        EXPECT_EQ(waitForExit(), 0) << "still running, or ended otherwise";
        break;
    }
    case WindowsEnding::CloseRequest: {
        const test::WindowId main = test::waitForShownWindow(pid, kMainCaption, 60000);
        ASSERT_NE(main, 0u) << "the main window never came";
        ASSERT_TRUE(test::askToClose(main));
        EXPECT_EQ(waitForExit(), 0) << "still running, or ended otherwise";
        break;
    }
    case WindowsEnding::SessionEnd:
        ASSERT_NE(test::waitForShownWindow(pid, kMainCaption, 60000), 0u)
            << "the main window never came";
        EXPECT_TRUE(test::endSession(pid, 30000))
            << "the session's end was refused or not answered";
        EXPECT_TRUE(app_.waitForFinished(20000));
        break;
    case WindowsEnding::SessionEndToTheMainWindowAlone: {
        const test::WindowId main = test::waitForShownWindow(pid, kMainCaption, 60000);
        ASSERT_NE(main, 0u) << "the main window never came";
        EXPECT_TRUE(test::endSession(pid, 30000, main))
            << "the session's end was refused or not answered";
        EXPECT_TRUE(app_.waitForFinished(20000));
        break;
    }
    }
    ASSERT_TRUE(kept());
    EXPECT_EQ(*kept(), c.keepsTheShownFolder ? shownAs(folder) : path("other"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeptFolderOnWindows,
    ::testing::Values(
        WindowsEndCase{"CloseRequest", WindowsEnding::CloseRequest, false, true},
        WindowsEndCase{"CloseRequestBeyondAscii", WindowsEnding::CloseRequest, true, true},
        WindowsEndCase{"SessionEnd", WindowsEnding::SessionEnd, false, true},
        WindowsEndCase{"SessionEndBeyondAscii", WindowsEnding::SessionEnd, true, true},
        WindowsEndCase{"SessionEndToTheMainWindowAlone",
                       WindowsEnding::SessionEndToTheMainWindowAlone, false, true},
        // No main window showed a folder: the kept one stays.
        WindowsEndCase{"KeyOnTheSplash", WindowsEnding::KeyOnTheSplash, false, false},
        WindowsEndCase{"CloseRequestToTheSplash", WindowsEnding::CloseRequestToTheSplash, false,
                       false}),
    test::RowName());

// Windows' own platform needs no display server: with no platform chosen
// (none is, started from the Start menu) the program goes on to its windows
// and says nothing of a display.
TEST_F(ProgramOnDisplay, WindowsGoesOnToItsWindowsWithNoPlatformChosen) {
    QProcessEnvironment env = environment();
    env.remove("QT_QPA_PLATFORM");
    startIn(env, {}, true);
    EXPECT_TRUE(waitForFirstWindow()) << "ended with status " << app_.exitCode();
    EXPECT_EQ(app_.state(), QProcess::Running);
    EXPECT_EQ(errorLines(), QStringList());
}
#endif

#ifndef _WIN32
// Names as bytes that are not UTF-8, the settings file's INI text and FIFOs
// are POSIX's; Windows names are UTF-16 and its kept folder is in the
// registry.
INSTANTIATE_TEST_SUITE_P(
    Posix, StartFolder,
    ::testing::Values(
        StartCase{
            "PosixResumeToAFolderNamedInOtherBytes", Kept::NotUtf8, {"--resume"}, Expect::NotUtf8},
        StartCase{"PosixResumeNotToALookAlikeOfAHandWrittenName",
                  Kept::RawByteByHand,
                  {"--resume"},
                  Expect::Start},
        StartCase{"ResumeDoesNotWaitOnAFifo", Kept::Fifo, {"--resume"}, Expect::Start}),
    test::RowName());

// How a run ends is driven here on the X display (Quit Program, a key on
// the splash) and by POSIX signals: Linux only; Windows' own ways have
// KeptFolderOnWindows above.

// How a run ends, and whether it keeps the folder its main window showed.
enum class Ending{QuitProgram, KeyOnTheSplash, Signal};

struct EndCase {
    const char* name;
    Ending ending;
    bool keepsTheShownFolder;
    int signal = 0;
};
class KeptFolder : public ProgramOnDisplay, public ::testing::WithParamInterface<EndCase> {};

TEST_P(KeptFolder, IsTheSourceFolderShownWhenTheProgramLastEndedNormallyOnX11) {
    const EndCase& c = GetParam();
    keep(path("other"));
    start(arguments({"{given}"}));
    if (c.ending == Ending::KeyOnTheSplash) {
        const auto splash = waitForWindow();
        ASSERT_TRUE(splash) << "no splash came up";
        ASSERT_TRUE(display_.tool("/usr/bin/xdotool", {"windowfocus", splash->id, "key", "a"}));
        EXPECT_EQ(waitForExit(), 0);
    } else {
        const auto main = waitForWindow(kMainCaption);
        ASSERT_TRUE(main) << "the main window never came";
        if (c.ending == Ending::Signal) {
            // A logout or a kill ends the program as "Quit Program" does,
            // and then by the signal, as if it had not been caught.
            ::kill(pid_t(app_.processId()), c.signal);
            EXPECT_TRUE(app_.waitForFinished(20000));
            EXPECT_EQ(app_.exitStatus(), QProcess::CrashExit);
        } else {
            quitProgram(*main);
            EXPECT_EQ(waitForExit(), 0);
        }
    }
    ASSERT_TRUE(kept());
    EXPECT_EQ(*kept(), c.keepsTheShownFolder ? path("given") : path("other"));
}

// A FIFO in the settings file's place: the program neither waits on it at
// the start nor at the end, leaves it as it is, and says so once.
TEST_F(ProgramOnDisplay, AFifoForTheSettingsFileHoldsUpNeitherTheStartNorTheEnd) {
    ASSERT_EQ(::mkdir(path("config/lumiver").constData(), 0700), 0);
    const QByteArray fifo = path("config/lumiver/lumiver.conf");
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    start(arguments({"--resume"}), true);
    const auto main = waitForWindow(kMainCaption);
    ASSERT_TRUE(main) << "the main window never came";
    EXPECT_EQ(workingFolder(), path("start"));

    quitProgram(*main);

    EXPECT_EQ(waitForExit(), 0) << "still running after Quit Program";
    struct stat st {};
    ASSERT_EQ(::lstat(fifo.constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(errorLines(), QStringList{"lumiver: the settings file '" + QString::fromUtf8(fifo) +
                                        "' is not a regular file; it is left alone"});
}

INSTANTIATE_TEST_SUITE_P(Cases, KeptFolder,
                         ::testing::Values(EndCase{"QuitProgram", Ending::QuitProgram, true},
                                           // No main window showed a folder: the kept one stays.
                                           EndCase{"KeyOnTheSplash", Ending::KeyOnTheSplash, false},
                                           EndCase{"SigTerm", Ending::Signal, true, SIGTERM},
                                           EndCase{"SigHup", Ending::Signal, true, SIGHUP},
                                           EndCase{"SigInt", Ending::Signal, true, SIGINT}),
                         test::RowName());
#endif

} // namespace
} // namespace lumiver
