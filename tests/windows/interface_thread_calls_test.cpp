// SPDX-License-Identifier: GPL-3.0-or-later
// The interface thread makes no file-system call on the game's folders, as
// strace sees it: the window's own thread (its id is the process's) is
// traced while the user opens a folder, selects a level, copies it, launches
// it in the editor and deletes it, and no call of that thread names the
// fixture's folders, by path or by a descriptor of one (strace -y). POSIX
// (strace, ptrace); skipped where strace is missing or may not trace.

#include <QFile>
#include <QStandardPaths>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "file_ops/file_ops_helpers.h"
#include "platform/system/file_names.h"
#include "platform/system/workers.h"
#include "support/fixtures.h"
#include "support/stand_ins.h"
#include "support/user_input.h"
#include "windows/form1.h"

namespace lumiver {
namespace {

// strace attached to this process's first thread, the window's, alone.
class InterfaceThreadTrace {
public:
    explicit InterfaceThreadTrace(const QByteArray& log) : log_(log) {
        const QString strace = QStandardPaths::findExecutable("strace");
        if (strace.isEmpty()) {
            why_ = "strace is not installed (tools/dev installs it)";
            return;
        }
        const QByteArray program = QFile::encodeName(strace);
        const QByteArray pid = QByteArray::number(::getpid());
        tracer_ = ::fork();
        if (tracer_ == 0) {
            const char* args[] = {program.constData(), "-qq",  "-y", "-p", pid.constData(), "-o",
                                  log_.constData(),    nullptr};
            ::execv(program.constData(), const_cast<char**>(args));
            ::_exit(127);
        }
        // It is attached once it sees a call made after the start.
        if (!mark("lumiver-trace-begins")) {
            why_ = "strace cannot trace this process here";
            stop();
        }
    }
    ~InterfaceThreadTrace() { stop(); }

    const std::string& why() const { return why_; }
    bool tracing() const { return why_.empty(); }

    // The calls of the window's thread between the start and now.
    QList<QByteArray> calls() {
        mark("lumiver-trace-ends");
        stop();
        QFile file(QFile::decodeName(log_));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QList<QByteArray> lines = file.readAll().split('\n');
        QList<QByteArray> out;
        bool in = false;
        for (const QByteArray& line : lines) {
            if (line.contains("lumiver-trace-begins"))
                in = true;
            else if (line.contains("lumiver-trace-ends"))
                in = false;
            else if (in)
                out << line;
        }
        return out;
    }

private:
    // Makes a call that names `marker` until the trace shows it.
    bool mark(const char* marker) {
        const QByteArray path = QByteArray("/") + marker;
        return QTest::qWaitFor(
            [&] {
                ::access(path.constData(), F_OK);
                QFile file(QFile::decodeName(log_));
                return file.open(QIODevice::ReadOnly) && file.readAll().contains(marker);
            },
            20000);
    }

    void stop() {
        if (tracer_ <= 0)
            return;
        ::kill(tracer_, SIGINT);
        int status = 0;
        ::waitpid(tracer_, &status, 0);
        tracer_ = -1;
    }

    QByteArray log_;
    pid_t tracer_ = -1;
    std::string why_;
};

TEST(InterfaceThreadCalls, NoneNamesTheGameFoldersWhileTheUserWorks) {
    test::GameFolder root, records, logs;
    root.addFolder("game");
    root.addFolder("dest");
    test::addFileAt(root.nativePath() + "/game", "castle.j2l", 5000);
    test::addFileAt(root.nativePath() + "/game", "tune.xm", 300);
    ASSERT_TRUE(test::writeStandIn(root.nativePath() + "/game/JCS", "JCS", records.nativePath()));
    test::enterFolder(root.nativePath());
    test::RecordingServices recorder;
    Form1& form = test::showForm1();

    InterfaceThreadTrace trace(logs.nativePath() + "/calls");
    if (!trace.tracing())
        GTEST_SKIP() << trace.why();
    test::openEntry(form.Dir1, "game");
    test::selectFile(form.Level, form.LevelName, form.Label15, "castle.j2l");
    test::chooseMenu(form, "Copy Menu");
    test::openEntry(form.Dir2, "dest");
    test::clickOn(form.Label20);
    test::chooseMenu(form, "Quick Menu");
    test::clickOn(form.Label1);
    test::clickOn(form.Label8);
    const QList<QByteArray> calls = trace.calls();

    EXPECT_EQ(recorder.messages,
              QStringList{"File " + isolatedName("castle.j2l") + " was copied successfully."});
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return test::takeRuns(records.nativePath()).size() == 1; }, 20000))
        << "the editor did not start";
    EXPECT_FALSE(QFile::exists(QFile::decodeName(root.nativePath() + "/game/castle.j2l")));
    ASSERT_FALSE(calls.isEmpty()) << "nothing was traced";
    QList<QByteArray> onTheFolders;
    for (QByteArray call : calls) {
        // strace names the working folder beside every call made relative
        // to it; only what the call itself names counts.
        const qsizetype cwd = call.indexOf("AT_FDCWD<");
        if (cwd >= 0)
            call.remove(cwd, call.indexOf('>', cwd) - cwd + 1);
        // Closing a descriptor the worker opened waits for no file system.
        if (call.contains(root.nativePath()) && !call.startsWith("close("))
            onTheFolders << call;
    }
    EXPECT_TRUE(onTheFolders.isEmpty()) << "the window's thread called:\n"
                                        << onTheFolders.join('\n').toStdString();
    EXPECT_TRUE(QTest::qWaitFor([] { return workersIdle(); }));
    test::enterFolder(records.nativePath());
}

} // namespace
} // namespace lumiver
