// SPDX-License-Identifier: GPL-3.0-or-later
// The real program on a virtual X display, ended by a signal while a copy
// runs. The copy goes from one FUSE file system to another: the one it
// writes into has no unnamed files, so the copy has a named temporary there,
// and the one it reads from holds its reads, so that it is under way when
// the signal comes. The user's clicks go to the
// real window with xdotool, at the places a window made in this process
// shows them. POSIX signals; needs Xvfb, xdotool, xprop and python3-fuse.

#include <QFile>
#include <QListView>
#include <QMenuBar>
#include <QProcess>
#include <QSettings>
#include <QTest>
#include <csignal>
#include <dirent.h>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "file_ops/file_ops_helpers.h"
#include "platform/system/file_names.h"
#include "support/fixtures.h"
#include "support/printing.h"
#include "support/stalling_fs.h"
#include "support/user_input.h"
#include "support/virtual_display.h"
#include "windows/form1.h"

#ifndef LUMIVER_APP_PATH
#error "LUMIVER_APP_PATH must name the program under test"
#endif

namespace lumiver {
namespace {

const QString kMainCaption = "Lumiver - Easter Edition '01";
constexpr qint64 kLevelSize = 256 * 1024;

// Where the window shows what the user clicks, in the client area's pixels.
struct Places {
    QPoint level, copyMenu, dest, copyLevel;
};

QPoint centreIn(QWidget* surface, QWidget* widget, const QRect& rect) {
    return widget->mapTo(surface, rect.center());
}

// The places, from the same window made here, on the same folder.
Places placesOf(Form1& form) {
    Places p;
    QWidget* surface = form.surface();
    auto* level = static_cast<QListView*>(form.Level.widget());
    p.level = centreIn(surface, level->viewport(), level->visualRect(level->model()->index(0, 0)));
    for (QAction* action : form.menuBar()->actions()) {
        if (action->text() == "Copy Menu")
            p.copyMenu = form.menuBar()->actionGeometry(action).center();
    }
    test::chooseMenu(form, "Copy Menu");
    auto* dir = static_cast<QListView*>(form.Dir2.widget());
    for (int row = 0; row < dir->model()->rowCount(); ++row) {
        const QModelIndex index = dir->model()->index(row, 0);
        if (index.data().toString() == "dest")
            p.dest = centreIn(surface, dir->viewport(), dir->visualRect(index));
    }
    p.copyLevel = centreIn(surface, form.Label20.widget(), form.Label20.widget()->rect());
    return p;
}

// Every name in a folder, hidden ones too.
std::set<std::string> namesIn(const QByteArray& folder) { return test::allEntries(folder); }

// The threads of a process that are not the program's own (Qt's, the
// libraries'): the main thread and ours are named "lumiver...".
std::vector<pid_t> foreignThreads(qint64 pid) {
    std::vector<pid_t> out;
    const QByteArray tasks = "/proc/" + QByteArray::number(pid) + "/task";
    DIR* dir = ::opendir(tasks.constData());
    if (!dir)
        return out;
    while (const dirent* e = ::readdir(dir)) {
        if (e->d_name[0] == '.')
            continue;
        QFile comm(QString::fromUtf8(tasks + "/" + e->d_name + "/comm"));
        if (comm.open(QIODevice::ReadOnly) && !comm.readAll().startsWith("lumiver"))
            out.push_back(pid_t(QByteArray(e->d_name).toInt()));
    }
    ::closedir(dir);
    return out;
}

class EndingSignals : public ::testing::Test {
protected:
    void SetUp() override {
        const QString missing = test::VirtualDisplay::missingTools();
        if (!missing.isEmpty())
            GTEST_SKIP() << missing.toStdString();
        ASSERT_FALSE(display_.name().isEmpty()) << "Xvfb did not start";
        share_ = root_.addFolder("share");
        for (const char* name : {"home", "config", "run"})
            root_.addFolder(name);
        test::addFileAt(game_.nativePath(), "castle.j2l", kLevelSize);
        game_.addFolder("dest");
        fs_ = std::make_unique<test::StallingFs>(game_.nativePath(), share_);
        if (!fs_->ok())
            GTEST_SKIP() << fs_->why();
        // The destination, a file system of its own over the share's "dest".
        destFs_ = std::make_unique<test::StallingFs>(stick_.nativePath(), share_ + "/dest");
        if (!destFs_->ok())
            GTEST_SKIP() << destFs_->why();
        test::enterFolder(share_);
        places_ = placesOf(test::showForm1());
    }

    void TearDown() override {
        // A thread held in the share keeps the process until it answers.
        if (fs_)
            fs_->release();
        if (app_.state() != QProcess::NotRunning) {
            app_.kill();
            app_.waitForFinished(10000);
        }
        test::enterFolder(root_.nativePath());
        destFs_.reset();
        fs_.reset();
    }

    // What the destination holds.
    QByteArray dest() const { return stick_.nativePath(); }

    // Starts the program in the share and copies its level into dest, the
    // copy held in a read of the level: its named temporary is in dest then.
    void startACopy() {
        app_.setProcessEnvironment(display_.programEnvironment(root_.path()));
        app_.setWorkingDirectory(decodeName(share_));
        app_.setProcessChannelMode(QProcess::ForwardedChannels);
        app_.start(LUMIVER_APP_PATH, {});
        ASSERT_TRUE(app_.waitForStarted(10000));
        std::optional<test::VirtualDisplay::Shown> main;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                for (const auto& w : display_.windowsOf(app_.processId())) {
                    if (w.caption == kMainCaption)
                        main = w;
                }
                return main.has_value();
            },
            30000))
            << "the main window never came";
        const int menuBar = main->geometry.height() - 297;
        auto click = [&](QPoint at, int offset, const char* times) {
            ASSERT_TRUE(display_.tool("/usr/bin/xdotool",
                                      {"mousemove", "--window", main->id, QString::number(at.x()),
                                       QString::number(at.y() + offset), "click", "--repeat", times,
                                       "--delay", "80", "1"}));
        };
        click(places_.level, menuBar, "1");
        click(places_.copyMenu, 0, "1");
        click(places_.dest, menuBar, "2");
        fs_->stall("read", "/castle.j2l");
        click(places_.copyLevel, menuBar, "1");
        ASSERT_TRUE(QTest::qWaitFor([&] { return fs_->held() > 0; }, 30000))
            << "the copy never began";
        const std::set<std::string> during = namesIn(dest());
        ASSERT_EQ(during.size(), 1u);
        ASSERT_EQ(during.begin()->rfind(".lumiver-", 0), 0u) << *during.begin();
    }

    // Whether the program ended within a generous bound. (waitForFinished
    // says no for a process already seen to end while the test waited.)
    bool ended() {
        return QTest::qWaitFor([&] { return app_.state() == QProcess::NotRunning; }, 20000);
    }

    std::optional<QByteArray> kept() const {
        const QSettings s(root_.path() + "/config/lumiver/lumiver.conf", QSettings::IniFormat);
        const QVariant v = s.value("lastSourceFolder");
        return v.isValid() ? std::optional<QByteArray>(v.toByteArray()) : std::nullopt;
    }

    test::VirtualDisplay display_;
    test::GameFolder root_, game_, stick_;
    QByteArray share_;
    std::unique_ptr<test::StallingFs> fs_, destFs_;
    Places places_;
    QProcess app_;
};

struct EndingCase {
    const char* name;
    int signal;
};

using test::PrintTo;

class SignalDuringACopy : public EndingSignals, public ::testing::WithParamInterface<EndingCase> {};

// The program ends as "Quit Program" does, then by the signal, and the
// copy's temporary is gone although the copy never got to its end.
TEST_P(SignalDuringACopy, RemovesTheTemporaryAndEndsAsQuitDoesByTheSignal) {
    startACopy();
    ::kill(pid_t(app_.processId()), GetParam().signal);
    ASSERT_TRUE(ended()) << "still running";
    EXPECT_EQ(app_.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(app_.exitCode(), GetParam().signal);
    EXPECT_EQ(namesIn(dest()), std::set<std::string>{}) << "the ended copy left something";
    ASSERT_TRUE(kept());
    EXPECT_EQ(*kept(), share_);
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalDuringACopy,
                         ::testing::Values(EndingCase{"Terminate", SIGTERM},
                                           EndingCase{"HangUp", SIGHUP},
                                           EndingCase{"Interrupt", SIGINT}),
                         test::RowName());

// A signal sent to one of Qt's threads (tgkill) finds it blocked there: it
// cuts nothing short, the copy goes on to its end with nothing left over,
// and the program still ends by a signal sent to it as a whole.
TEST_F(EndingSignals, ASignalToOneOfQtsThreadsCutsNothingShort) {
    startACopy();
    const std::vector<pid_t> threads = foreignThreads(app_.processId());
    ASSERT_FALSE(threads.empty()) << "no thread of Qt's to send it to";
    for (pid_t thread : threads)
        ::syscall(SYS_tgkill, pid_t(app_.processId()), thread, SIGTERM);
    QTest::qWait(500);
    EXPECT_EQ(app_.state(), QProcess::Running) << "a thread of Qt's took the signal";

    fs_->release();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return namesIn(dest()) == std::set<std::string>{"castle.j2l"}; }, 20000))
        << "the copy did not end well";
    EXPECT_EQ(test::readBytes(dest() + "/castle.j2l"),
              test::readBytes(game_.nativePath() + "/castle.j2l"));
    // What it said about the copy stays up; the signal ends it all the same.

    ::kill(pid_t(app_.processId()), SIGTERM);
    ASSERT_TRUE(ended()) << "still running";
    EXPECT_EQ(app_.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(namesIn(dest()), std::set<std::string>{"castle.j2l"});
}

} // namespace
} // namespace lumiver
