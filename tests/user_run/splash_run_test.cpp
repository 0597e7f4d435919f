// SPDX-License-Identifier: GPL-3.0-or-later
// The real program on a virtual X display, met as a user meets it: the
// splash comes up centred, hands over to the main window after its count,
// and a key or a click on its panel ends the program cleanly; under a
// window manager that draws buttons by default, the main window asks for a
// title and a border only. Needs Xvfb (xvfb), xdotool and xprop
// (x11-utils), and openbox for the window manager; skipped where they are
// missing. X11 only: under Wine the Windows program's windows are offscreen,
// with no desktop to look into; windows/splash_test has the splash's
// behaviour on both.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

#include "support/printing.h"
#include "support/virtual_display.h"
#include "support/waiting.h"

namespace lumiver {
namespace {

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 1024;
const QString kMainCaption = "Lumiver - Easter Edition '01";

// The program sits at the top of the build tree, the test programs below it.
QString programPath() {
#ifdef LUMIVER_APP_PATH
    return QStringLiteral(LUMIVER_APP_PATH);
#else
    const QString here = QCoreApplication::applicationDirPath();
    for (const char* relative : {"/../lumiver", "/../../lumiver"}) {
        const QFileInfo candidate(here + relative);
        if (candidate.isFile() && candidate.isExecutable())
            return candidate.canonicalFilePath();
    }
    return {};
#endif
}

using XWindow = test::VirtualDisplay::Shown;

class ProgramOnX11 : public ::testing::Test {
protected:
    void SetUp() override {
        const QString missing = test::VirtualDisplay::missingTools();
        if (!missing.isEmpty())
            GTEST_SKIP() << missing.toStdString();
        program_ = programPath();
        ASSERT_FALSE(program_.isEmpty())
            << "the program is not built next to the tests: build the lumiver target";
        ASSERT_FALSE(display_.name().isEmpty()) << "Xvfb did not start";
        ASSERT_TRUE(gameFolder_.isValid());
        ASSERT_TRUE(runtimeDir_.isValid());
        ASSERT_NO_FATAL_FAILURE(beforeStart());
        if (IsSkipped())
            return;

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display_.name());
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("XDG_RUNTIME_DIR", runtimeDir_.path());
        env.remove("WAYLAND_DISPLAY");
        app_.setProcessEnvironment(env);
        app_.setWorkingDirectory(gameFolder_.path());
        app_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        app_.setStandardOutputFile(QProcess::nullDevice());
        app_.start(program_, {});
        ASSERT_TRUE(app_.waitForStarted(10000)) << program_.toStdString();
    }

    void TearDown() override {
        if (app_.state() != QProcess::NotRunning) {
            app_.kill();
            app_.waitForFinished(5000);
        }
    }

    // What the display needs before the program starts.
    virtual void beforeStart() {}

    std::optional<QString> tool(const QString& program, const QStringList& args) {
        return display_.tool(program, args);
    }

    std::vector<XWindow> shownWindows() { return display_.windowsOf(app_.processId()); }

    // Polls the display until `found` picks a window; false on time-out or
    // when the program has gone.
    bool waitForWindow(const std::function<bool(const std::vector<XWindow>&)>& found,
                       int timeoutMs = 30000) {
        bool seen = false;
        test::waitUntil(
            [&] { return app_.state() != QProcess::Running || (seen = found(shownWindows())); },
            timeoutMs);
        return seen;
    }

    XWindow waitForSplash() {
        XWindow splash;
        EXPECT_TRUE(waitForWindow([&](const std::vector<XWindow>& shown) {
            for (const XWindow& w : shown) {
                if (w.splashType)
                    splash = w;
            }
            return !splash.id.isEmpty();
        })) << "no splash came up";
        return splash;
    }

    static bool isMainWindow(const XWindow& w) { return w.caption == kMainCaption; }

    XWindow waitForMainWindow() {
        XWindow main;
        EXPECT_TRUE(waitForWindow([&](const std::vector<XWindow>& shown) {
            for (const XWindow& w : shown) {
                if (isMainWindow(w))
                    main = w;
            }
            return !main.id.isEmpty();
        })) << "the main window never came";
        return main;
    }

    // Waits for the program to end by itself, watching that the main window
    // never shows; its exit status, or -1 when it did not end normally.
    int waitForExit(bool* mainWindowSeen) {
        test::waitUntil([&] {
            for (const XWindow& w : shownWindows())
                *mainWindowSeen = *mainWindowSeen || isMainWindow(w);
            return app_.state() != QProcess::Running;
        });
        if (app_.state() != QProcess::NotRunning || app_.exitStatus() != QProcess::NormalExit)
            return -1;
        return app_.exitCode();
    }

    test::VirtualDisplay display_;
    QTemporaryDir gameFolder_;
    QTemporaryDir runtimeDir_;
    QString program_;
    QProcess app_;
};

TEST_F(ProgramOnX11, SplashShowsCentredForItsCountThenTheMainWindowTakesOver) {
    const XWindow splash = waitForSplash();
    ASSERT_FALSE(splash.id.isEmpty());
    QElapsedTimer shown;
    shown.start();
    // The client and the dialog frame the splash draws around it.
    EXPECT_EQ(splash.geometry.size(), QSize(498, 289));
    EXPECT_EQ(splash.geometry.topLeft(),
              QPoint((kScreenWidth - 498) / 2, (kScreenHeight - 289) / 2));
    EXPECT_EQ(splash.caption, "");

    XWindow main;
    bool splashStillShown = true;
    ASSERT_TRUE(waitForWindow([&](const std::vector<XWindow>& windows) {
        splashStillShown = false;
        for (const XWindow& w : windows) {
            if (isMainWindow(w))
                main = w;
            if (w.id == splash.id)
                splashStillShown = true;
        }
        return !main.id.isEmpty();
    })) << "the main window never came";
    // 46 ticks of 55 ms from the program's start; the polling only adds.
    EXPECT_GE(shown.elapsed(), 1500);
    EXPECT_FALSE(splashStillShown);
    EXPECT_FALSE(main.splashType);
    // No window manager draws a frame: the client is the outer window.
    EXPECT_EQ(main.geometry.topLeft(), QPoint((kScreenWidth - main.geometry.width()) / 2,
                                              (kScreenHeight - main.geometry.height()) / 2));

    // "Quit Program", clicked where it shows under the menu bar.
    const int menuBar = main.geometry.height() - 297;
    ASSERT_TRUE(tool("/usr/bin/xdotool", {"mousemove", "--window", main.id, "368",
                                          QString::number(menuBar + 160), "click", "1"}));
    bool mainSeen = false;
    EXPECT_EQ(waitForExit(&mainSeen), 0);
}

struct Dismissal {
    const char* name;
    // xdotool arguments; %1 stands for the splash's window id.
    QStringList action;
};
using test::PrintTo;

class ProgramOnX11Dismissal : public ProgramOnX11,
                              public ::testing::WithParamInterface<Dismissal> {};

TEST_P(ProgramOnX11Dismissal, EndsTheProgramWithStatusZeroBeforeTheMainWindow) {
    const XWindow splash = waitForSplash();
    ASSERT_FALSE(splash.id.isEmpty());
    QStringList args;
    for (const QString& a : GetParam().action)
        args << QString(a).replace("%1", splash.id);
    ASSERT_TRUE(tool("/usr/bin/xdotool", args));
    bool mainSeen = false;
    EXPECT_EQ(waitForExit(&mainSeen), 0);
    EXPECT_FALSE(mainSeen);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ProgramOnX11Dismissal,
    ::testing::Values(Dismissal{"Letter", {"windowfocus", "%1", "key", "a"}},
                      Dismissal{"Escape", {"windowfocus", "%1", "key", "Escape"}},
                      // The panel's blue strip left of the large picture.
                      Dismissal{"ClickOnThePanel",
                                {"mousemove", "--window", "%1", "13", "140", "click", "1"}}),
    test::RowName());

// A window manager that says it tells frames before they are drawn and then
// never does: the main window still comes, its client centred, after a
// bounded wait.
class ProgramUnderSilentX11WindowManager : public ProgramOnX11 {
protected:
    void beforeStart() override {
        ASSERT_TRUE(tool("/usr/bin/xprop", {"-root", "-f", "_NET_SUPPORTED", "32a", "-set",
                                            "_NET_SUPPORTED", "_NET_REQUEST_FRAME_EXTENTS"}));
    }
};

TEST_F(ProgramUnderSilentX11WindowManager, MainWindowComesCentredByItsClient) {
    const XWindow main = waitForMainWindow();
    ASSERT_FALSE(main.id.isEmpty());
    EXPECT_EQ(main.geometry.topLeft(), QPoint((kScreenWidth - main.geometry.width()) / 2,
                                              (kScreenHeight - main.geometry.height()) / 2));
}

// Under openbox, which draws a window menu, minimise, maximise and close on
// every title bar it is not told otherwise about.
class ProgramUnderX11WindowManager : public ProgramOnX11 {
protected:
    void beforeStart() override {
        const QString openbox = "/usr/bin/openbox";
        if (!QFileInfo(openbox).isExecutable())
            GTEST_SKIP() << "openbox is not installed (Debian package openbox)";
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display_.name());
        manager_.setProcessEnvironment(env);
        manager_.setStandardOutputFile(QProcess::nullDevice());
        manager_.setStandardErrorFile(QProcess::nullDevice());
        manager_.start(openbox, {"--sm-disable"});
        ASSERT_TRUE(manager_.waitForStarted(10000));
        // A window manager names itself on the root window once it manages.
        ASSERT_TRUE(test::waitUntil([&] {
            const auto root = tool("/usr/bin/xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"});
            return root && root->contains("window id");
        })) << "openbox did not come up";
    }

    void TearDown() override {
        ProgramOnX11::TearDown();
        manager_.terminate();
        if (!manager_.waitForFinished(5000))
            manager_.kill();
    }

    // The numbers of a 32-bit property as xprop prints them; empty when the
    // window has none.
    std::vector<unsigned> numbers(const QString& window, const QString& property) {
        std::vector<unsigned> values;
        const auto printed = tool("/usr/bin/xprop", {"-id", window, property});
        if (!printed || !printed->contains('='))
            return values;
        for (const QString& part : printed->section('=', 1).split(',', Qt::SkipEmptyParts))
            values.push_back(part.trimmed().toUInt(nullptr, 0));
        return values;
    }

    QProcess manager_;
};

// The main window's outer window, frame and title bar included, is centred
// on the screen from the moment it shows: the frame was asked of the window
// manager before. Its size is fixed, so that window managers offer no
// maximise: minimum and maximum size are its size.
TEST_F(ProgramUnderX11WindowManager, X11MainWindowIsCentredWithItsFrameAndHasAFixedSize) {
    const XWindow main = waitForMainWindow();
    ASSERT_FALSE(main.id.isEmpty());

    // Where the client area is on the screen (xdotool counts the frame's
    // offset twice).
    const auto info = tool("/usr/bin/xwininfo", {"-id", main.id});
    ASSERT_TRUE(info);
    auto field = [&](const char* name) {
        const QRegularExpression re(QString("%1:\\s+(-?\\d+)").arg(name));
        const QRegularExpressionMatch m = re.match(*info);
        EXPECT_TRUE(m.hasMatch()) << name;
        return m.captured(1).toInt();
    };
    const QRect client(field("Absolute upper-left X"), field("Absolute upper-left Y"),
                       field("Width"), field("Height"));
    const std::vector<unsigned> frame = numbers(main.id, "_NET_FRAME_EXTENTS");
    ASSERT_EQ(frame.size(), 4u);
    ASSERT_GT(frame[2], 0u) << "no title bar";
    const QRect outer =
        client.adjusted(-int(frame[0]), -int(frame[2]), int(frame[1]), int(frame[3]));
    EXPECT_EQ(outer.left(), (kScreenWidth - outer.width()) / 2) << "outer width " << outer.width();
    EXPECT_EQ(outer.top(), (kScreenHeight - outer.height()) / 2)
        << "outer height " << outer.height();

    const auto hints = tool("/usr/bin/xprop", {"-id", main.id, "WM_NORMAL_HINTS"});
    ASSERT_TRUE(hints);
    const QString size = QString("%1 by %2").arg(client.width()).arg(client.height());
    EXPECT_TRUE(hints->contains("minimum size: " + size)) << hints->toStdString();
    EXPECT_TRUE(hints->contains("maximum size: " + size)) << hints->toStdString();
}

TEST_F(ProgramUnderX11WindowManager, X11MainWindowAsksForATitleAndABorderOnly) {
    const XWindow main = waitForMainWindow();
    ASSERT_FALSE(main.id.isEmpty());

    // Flags, functions, decorations: both parts given; of the functions only
    // moving; of the decorations the border and the title, and no window
    // menu, resize handles, minimise or maximise button.
    const std::vector<unsigned> motif = numbers(main.id, "_MOTIF_WM_HINTS");
    ASSERT_GE(motif.size(), 3u) << "no Motif hints on the main window";
    EXPECT_EQ(motif[0] & 3u, 3u) << "flags " << motif[0];
    EXPECT_EQ(motif[1], 4u) << "functions " << motif[1];
    EXPECT_EQ(motif[2], 2u | 8u) << "decorations " << motif[2];

    // The window manager framed it with a title bar, and offers neither to
    // resize nor to maximise it.
    const std::vector<unsigned> frame = numbers(main.id, "_NET_FRAME_EXTENTS");
    ASSERT_EQ(frame.size(), 4u);
    EXPECT_GT(frame[2], frame[3]) << "no title bar above the window";
    const auto actions = tool("/usr/bin/xprop", {"-id", main.id, "_NET_WM_ALLOWED_ACTIONS"});
    ASSERT_TRUE(actions);
    EXPECT_FALSE(actions->contains("_NET_WM_ACTION_RESIZE")) << actions->toStdString();
    EXPECT_FALSE(actions->contains("_NET_WM_ACTION_MAXIMIZE")) << actions->toStdString();

    // Without a close button, Ctrl+Q is the keyboard's way out.
    ASSERT_TRUE(tool("/usr/bin/xdotool", {"windowactivate", "--sync", main.id, "key", "ctrl+q"}));
    bool mainSeen = false;
    EXPECT_EQ(waitForExit(&mainSeen), 0);
}

} // namespace
} // namespace lumiver
