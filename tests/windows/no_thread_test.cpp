// SPDX-License-Identifier: GPL-3.0-or-later
// The window when the system has no thread to give: the work of a volume
// whose worker has no thread yet runs on the window's own thread, says so on
// stderr, and leaves nothing behind that could keep the window from
// answering afterwards. The volume is a tmpfs mounted for the case, so that
// its worker is new whatever ran before.
#include <QTest>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

#include "file_ops/file_ops_helpers.h"
#include "platform/system/file_names.h"
#include "platform/toolkit/application.h"
#include "platform/toolkit/long_work.h"
#include "support/fixtures.h"
#include "support/list_contents.h"
#include "support/thread_refusal.h"
#include "support/tmpfs.h"
#include "support/user_input.h"
#include "windows/form1.h"

namespace lumiver {
namespace {

// What the program writes on stderr while one lives.
class StderrCapture {
public:
    StderrCapture() {
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        std::FILE* file = std::tmpfile();
        file_ = file;
        ::dup2(::fileno(file), STDERR_FILENO);
    }
    ~StderrCapture() { restore(); }
    std::string take() {
        restore();
        std::string text;
        std::rewind(file_);
        char buffer[512];
        while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, file_))
            text.append(buffer, n);
        return text;
    }

private:
    void restore() {
        if (saved_ < 0)
            return;
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
        saved_ = -1;
    }
    int saved_ = -1;
    std::FILE* file_ = nullptr;
};

TEST(NoThreadTest, TheWorkRunsInPlaceTheWindowAnswersAndQuitWorks) {
    test::GameFolder root;
    const QByteArray stick = root.addFolder("stick");
    test::TmpfsMount mount(stick, "size=1m");
    if (!mount.ok())
        GTEST_SKIP() << mount.why();
    test::addFileAt(stick, "castle.j2l", 2500);
    ASSERT_EQ(::mkdir((stick + "/sub").constData(), 0755), 0);
    test::enterFolder(root.nativePath());
    test::RecordingServices recorder;
    Form1& form = test::showForm1();

    StderrCapture errors;
    std::string said;
    {
        const test::ThreadRefusal refusal;
        test::openEntry(form.Dir1, "stick");
        EXPECT_GT(refusal.refused(), 0) << "the work found a thread after all";
        EXPECT_EQ(form.Dir1.path(), decodeName(stick));
        EXPECT_EQ(test::listedNames(form.Level), QStringList{"castle.j2l"});
        test::selectFile(form.Level, form.LevelName, form.Label15, "castle.j2l");
        EXPECT_EQ(form.Label15.caption(), "2.5 KB");
        said = errors.take();
    }
    EXPECT_FALSE(longWorkRunning());
    EXPECT_NE(said.find("no thread can be started"), std::string::npos) << said;
    EXPECT_NE(said.find("stick"), std::string::npos) << said;

    // Nothing was left holding the window: the next handlers run, and once
    // a thread can be had the work goes to it.
    test::openEntry(form.Dir1, "sub");
    EXPECT_EQ(form.Dir1.path(), decodeName(stick) + "/sub");
    EXPECT_TRUE(recorder.messages.isEmpty()) << recorder.messages.join("|").toStdString();
    test::clickOn(form.Label3);
    EXPECT_TRUE(Application::hasEnded());
    test::enterFolder(root.nativePath());
}

} // namespace
} // namespace lumiver
