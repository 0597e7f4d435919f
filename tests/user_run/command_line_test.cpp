// SPDX-License-Identifier: GPL-3.0-or-later
// The real program's command line: what it answers and refuses before any
// window, the folder it starts in, and the one folder it keeps between runs.
// Each run gets a home and a settings folder of its own. The folder a run
// starts in is read from outside, as the process's working folder once its
// first window shows on a virtual display (Xvfb, xdotool, xprop).

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/fixtures.h"
#include "support/printing.h"
#include "support/raw_files.h"
#include "support/virtual_display.h"
#include "support/waiting.h"

#ifndef LUMIVER_APP_PATH
#error "LUMIVER_APP_PATH must name the program under test"
#endif

namespace lumiver {
namespace {

const QString kMainCaption = "Lumiver - Easter Edition '01";
constexpr const char* kKeptKey = "lastSourceFolder";

// A temporary root holding the folders a run may start in, a home and a
// settings folder.
class ProgramFolders : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root_.isValid());
        for (const char* name : {"start", "given", "other", "removed", "home", "config", "run"})
            ASSERT_EQ(::mkdir(path(name).constData(), 0700), 0) << name;
        ASSERT_EQ(::mkdir(path(kOdd).constData(), 0700), 0);
        ASSERT_EQ(::rmdir(path("removed").constData()), 0);
        QFile file(QString::fromUtf8(path("start") + "/level.j2l"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    // A folder name that is not UTF-8: kept and restored byte for byte.
    static constexpr const char* kOdd = "caf\xe9";
    // What a lossy decoding makes of it: U+FFFD for the byte.
    static constexpr const char* kLookAlike = "caf\xef\xbf\xbd";

    QByteArray path(const QByteArray& name) const { return root_.path().toUtf8() + "/" + name; }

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

    // "{start}", "{given}", "{gone}", "{file}" in an argument name the
    // folders above.
    QStringList arguments(const std::vector<const char*>& args) const {
        QStringList out;
        for (const char* a : args) {
            QString arg = a;
            arg.replace("{start}", QString::fromUtf8(path("start")));
            arg.replace("{given}", QString::fromUtf8(path("given")));
            arg.replace("{gone}", QString::fromUtf8(path("removed")));
            arg.replace("{file}", QString::fromUtf8(path("start") + "/level.j2l"));
            out << arg;
        }
        return out;
    }

    test::TempDir root_;
};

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
        env.insert("DISPLAY", ":" + QString::number(4000 + ::getpid() % 1000));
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

    const QString out = QString::fromUtf8(run.readAllStandardOutput());
    EXPECT_TRUE(QRegularExpression(c.out).match(out).hasMatch()) << out.toStdString();
    const QString err = QString::fromUtf8(run.readAllStandardError());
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

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineEndsAtOnce,
    ::testing::Values(
        EndsAtOnce{"Help",
                   {"--help"},
                   Display::Offscreen,
                   0,
                   "^Usage: lumiver \\[--resume\\] \\[FOLDER\\]\n(.*\n)*  -h, --help",
                   nullptr},
        EndsAtOnce{"HelpWithoutDisplay", {"--help"}, Display::None, 0, "^Usage: ", nullptr},
        EndsAtOnce{"ShortHelp",
                   {"-h"},
                   Display::Offscreen,
                   0,
                   "^Usage: lumiver \\[--resume\\] \\[FOLDER\\]\n(.*\n)*  -v, --version",
                   nullptr},
        EndsAtOnce{
            "ShortVersion", {"-v"}, Display::None, 0, "^lumiver " LUMIVER_VERSION "\n$", nullptr},
        EndsAtOnce{"Version",
                   {"--version"},
                   Display::Offscreen,
                   0,
                   "^lumiver " LUMIVER_VERSION "\n$",
                   nullptr},
        EndsAtOnce{"VersionAfterAFolder",
                   {"{given}", "--version"},
                   Display::Offscreen,
                   0,
                   "^lumiver ",
                   nullptr},
        EndsAtOnce{"UnknownOption",
                   {"--frobnicate"},
                   Display::Offscreen,
                   2,
                   "^$",
                   "unknown option '--frobnicate'.*"},
        EndsAtOnce{
            "UnknownShortOption", {"-r"}, Display::Offscreen, 2, "^$", "unknown option '-r'.*"},
        EndsAtOnce{"UnknownOptionBeforeHelp",
                   {"--frobnicate", "--help"},
                   Display::Offscreen,
                   2,
                   "^$",
                   "unknown option '--frobnicate'.*"},
        // A name from outside shows on stderr as the window shows names: a
        // terminal's escape sequence is written out, never obeyed.
        EndsAtOnce{"UnknownOptionWithATerminalEscape",
                   {"--\x1b]2;owned\x07\x1b[2J"},
                   Display::Offscreen,
                   2,
                   "^$",
                   "unknown option '--\\\\x1b\\]2;owned\\\\x07\\\\x1b\\[2J'.*"},
        EndsAtOnce{"FolderWithATerminalEscapeAndANewline",
                   {"{start}/\x1b[31mred\nline"},
                   Display::Offscreen,
                   2,
                   "^$",
                   "cannot open the folder '.*/start/\\\\x1b\\[31mred\\\\nline': No such file or "
                   "directory"},
        EndsAtOnce{"FolderThatDoesNotExist",
                   {"{gone}"},
                   Display::Offscreen,
                   2,
                   "^$",
                   "cannot open the folder '.*/removed': No such file or directory"},
        EndsAtOnce{"FileForAFolder",
                   {"{file}"},
                   Display::Offscreen,
                   2,
                   "^$",
                   "cannot open the folder '.*/level.j2l': not a folder"},
        EndsAtOnce{"TwoFolders",
                   {"{start}", "{given}"},
                   Display::Offscreen,
                   2,
                   "^$",
                   "one folder at most, not also '.*/given'"},
        EndsAtOnce{"NoDisplay", {}, Display::None, 1, "^$", "no display to open a window on.*"},
        EndsAtOnce{"NoDisplayWithAFolder",
                   {"--resume", "{given}"},
                   Display::None,
                   1,
                   "^$",
                   "no display to open a window on.*"},
        EndsAtOnce{"DisplayThatDoesNotAnswer",
                   {},
                   Display::NotAnswering,
                   1,
                   "^$",
                   "cannot open a window: .*display.*"}),
    test::RowName());

// Runs that open their windows on a virtual display.
class ProgramOnDisplay : public ProgramFolders {
protected:
    void SetUp() override {
        const QString missing = test::VirtualDisplay::missingTools();
        if (!missing.isEmpty())
            GTEST_SKIP() << missing.toStdString();
        ProgramFolders::SetUp();
        ASSERT_FALSE(display_.name().isEmpty()) << "Xvfb did not start";
    }
    void TearDown() override {
        if (app_.state() != QProcess::NotRunning) {
            app_.kill();
            app_.waitForFinished(5000);
        }
    }

    // With `keepErrors`, what the program writes on stderr is kept for
    // errorLines() instead of passed on.
    void start(const QStringList& args, bool keepErrors = false) {
        QProcessEnvironment env = environment();
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("DISPLAY", display_.name());
        app_.setProcessEnvironment(env);
        app_.setWorkingDirectory(QString::fromUtf8(path("start")));
        app_.setProcessChannelMode(keepErrors ? QProcess::SeparateChannels
                                              : QProcess::ForwardedErrorChannel);
        app_.setStandardOutputFile(QProcess::nullDevice());
        app_.start(LUMIVER_APP_PATH, args);
        ASSERT_TRUE(app_.waitForStarted(10000));
    }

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

    QByteArray workingFolder() const {
        char buf[4096];
        const QByteArray link = "/proc/" + QByteArray::number(app_.processId()) + "/cwd";
        const ssize_t n = ::readlink(link.constData(), buf, sizeof buf);
        return n > 0 ? QByteArray(buf, int(n)) : QByteArray();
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

    // "Quit Program", where it shows under the menu bar of the main window.
    void quitProgram(const test::VirtualDisplay::Shown& main) {
        const int menuBar = main.geometry.height() - 297;
        ASSERT_TRUE(
            display_.tool("/usr/bin/xdotool", {"mousemove", "--window", main.id, "368",
                                               QString::number(menuBar + 160), "click", "1"}));
    }

    // Its exit status once it ends by itself, or -1.
    int waitForExit() {
        if (!app_.waitForFinished(20000) || app_.exitStatus() != QProcess::NormalExit)
            return -1;
        return app_.exitCode();
    }

    test::VirtualDisplay display_;
    QProcess app_;
};

// What the settings file holds: nothing, a folder kept as an earlier
// Lumiver kept it, or what Lumiver does not write: a folder's name cut
// short by a NUL, a hand-written value with a raw byte that is not UTF-8
// (whose lossy reading names a look-alike folder that exists too), a FIFO
// in the file's place.
enum class Kept { Nothing, Other, Removed, NotUtf8, NulAfterAFolder, RawByteByHand, Fifo };
enum class Expect { Start, Given, Other, NotUtf8 };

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
    case Kept::NotUtf8:
        keep(path(kOdd));
        break;
    case Kept::NulAfterAFolder:
        keep(path("other") + QByteArray(1, '\0') + "junk");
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
    }
    start(arguments(c.args));
    ASSERT_TRUE(waitForWindow()) << "no window came up";
    const QByteArray expected = c.folder == Expect::Start   ? path("start")
                                : c.folder == Expect::Given ? path("given")
                                : c.folder == Expect::Other ? path("other")
                                                            : path(kOdd);
    EXPECT_EQ(workingFolder(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartFolder,
    ::testing::Values(
        StartCase{"Neither", Kept::Nothing, {}, Expect::Start},
        StartCase{"NeitherIgnoresTheKeptFolder", Kept::Other, {}, Expect::Start},
        StartCase{"FolderGiven", Kept::Nothing, {"{given}"}, Expect::Given},
        StartCase{"FolderAfterTwoDashes", Kept::Nothing, {"--", "{given}"}, Expect::Given},
        StartCase{"ResumeToTheKeptFolder", Kept::Other, {"--resume"}, Expect::Other},
        StartCase{"ResumeToAFolderNamedInOtherBytes", Kept::NotUtf8, {"--resume"}, Expect::NotUtf8},
        StartCase{"ResumeWhenTheKeptFolderIsGone", Kept::Removed, {"--resume"}, Expect::Start},
        StartCase{"ResumeWithNothingKept", Kept::Nothing, {"--resume"}, Expect::Start},
        StartCase{"ResumeNotCutShortByANul", Kept::NulAfterAFolder, {"--resume"}, Expect::Start},
        StartCase{"ResumeNotToALookAlikeOfAHandWrittenName",
                  Kept::RawByteByHand,
                  {"--resume"},
                  Expect::Start},
        StartCase{"ResumeDoesNotWaitOnAFifo", Kept::Fifo, {"--resume"}, Expect::Start},
        StartCase{"FolderWinsOverResume", Kept::Other, {"--resume", "{given}"}, Expect::Given},
        StartCase{
            "FolderBeforeResumeWinsToo", Kept::Other, {"{given}", "--resume"}, Expect::Given}),
    test::RowName());

// How a run ends, and whether it keeps the folder its main window showed.
enum class Ending { QuitProgram, KeyOnTheSplash, Signal };

struct EndCase {
    const char* name;
    Ending ending;
    bool keepsTheShownFolder;
    int signal = 0;
};
class KeptFolder : public ProgramOnDisplay, public ::testing::WithParamInterface<EndCase> {};

TEST_P(KeptFolder, IsTheSourceFolderShownWhenTheProgramLastEndedNormally) {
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
                                           EndCase{"Terminated", Ending::Signal, true, SIGTERM},
                                           EndCase{"HungUp", Ending::Signal, true, SIGHUP},
                                           EndCase{"Interrupted", Ending::Signal, true, SIGINT}),
                         test::RowName());

} // namespace
} // namespace lumiver
