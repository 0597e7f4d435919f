// SPDX-License-Identifier: GPL-3.0-or-later
// The real program asked to start in a folder that does not answer (a FUSE
// file system that holds every opening of its root): the check before any
// window gives up after two seconds, the program starts in the folder it
// was started in, and it says which folder did not answer, on stderr and in
// the window. Needs Xvfb, xdotool, xprop and python3-fuse.

#include <QProcess>
#include <QSettings>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <unistd.h>

#include "support/fixtures.h"
#include "support/printing.h"
#include "support/stalling_fs.h"
#include "support/virtual_display.h"

#ifndef LUMIVER_APP_PATH
#error "LUMIVER_APP_PATH must name the program under test"
#endif

namespace lumiver {
namespace {

const QString kMainCaption = "Lumiver - Easter Edition '01";

struct StartCase {
    const char* name;
    bool resume; // the share is the kept folder, not the one given
};

using test::PrintTo;

class StalledStart : public ::testing::TestWithParam<StartCase> {
protected:
    void SetUp() override {
        const QString missing = test::VirtualDisplay::missingTools();
        if (!missing.isEmpty())
            GTEST_SKIP() << missing.toStdString();
        ASSERT_FALSE(display_.name().isEmpty()) << "Xvfb did not start";
        start_ = root_.addFolder("start");
        share_ = root_.addFolder("share");
        for (const char* name : {"home", "config", "run"})
            root_.addFolder(name);
        game_.addFile("castle.j2l", 100);
        fs_ = std::make_unique<test::StallingFs>(game_.nativePath(), share_);
        if (!fs_->ok())
            GTEST_SKIP() << fs_->why();
    }
    void TearDown() override {
        // A thread held in the share keeps the process until it answers.
        if (fs_)
            fs_->release();
        if (app_.state() != QProcess::NotRunning) {
            app_.kill();
            app_.waitForFinished(10000);
        }
        fs_.reset();
    }

    QByteArray workingFolder() const {
        char buf[4096];
        const QByteArray link = "/proc/" + QByteArray::number(app_.processId()) + "/cwd";
        const ssize_t n = ::readlink(link.constData(), buf, sizeof buf);
        return n > 0 ? QByteArray(buf, int(n)) : QByteArray();
    }

    bool windowShown(const QString& caption) const {
        for (const auto& w : display_.windowsOf(app_.processId())) {
            if (w.caption == caption)
                return true;
        }
        return false;
    }

    test::VirtualDisplay display_;
    test::GameFolder root_, game_;
    QByteArray start_, share_;
    std::unique_ptr<test::StallingFs> fs_;
    QProcess app_;
};

TEST_P(StalledStart, StartsWhereItWasStartedAndSaysWhichFolderDidNotAnswer) {
    const StartCase& c = GetParam();
    if (c.resume) {
        QSettings kept(root_.path() + "/config/lumiver/lumiver.conf", QSettings::IniFormat);
        kept.setValue("lastSourceFolder", share_);
    }
    fs_->stall("opendir", "/");
    app_.setProcessEnvironment(display_.programEnvironment(root_.path()));
    app_.setWorkingDirectory(QString::fromUtf8(start_));
    app_.start(LUMIVER_APP_PATH, {c.resume ? QString("--resume") : QString::fromUtf8(share_)});
    ASSERT_TRUE(app_.waitForStarted(10000));

    EXPECT_TRUE(QTest::qWaitFor([&] { return windowShown(kMainCaption); }, 30000))
        << "the main window never came";
    EXPECT_GT(fs_->held(), 0) << "the check was not held in the share";
    EXPECT_EQ(workingFolder(), start_);
    // The message box, titled as every box of the program.
    EXPECT_TRUE(QTest::qWaitFor([&] { return windowShown("Lumiver"); }, 30000))
        << "the window said nothing";
    const QString said = QString::fromUtf8(app_.readAllStandardError());
    EXPECT_TRUE(said.contains("lumiver: the folder '" + QString::fromUtf8(share_) +
                              "' did not answer within two seconds; starting in '" +
                              QString::fromUtf8(start_) + "'"))
        << said.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, StalledStart,
                         ::testing::Values(StartCase{"FolderGiven", false},
                                           StartCase{"KeptFolder", true}),
                         test::RowName());

} // namespace
} // namespace lumiver
