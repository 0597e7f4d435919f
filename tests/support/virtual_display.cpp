// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/virtual_display.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace lumiver::test {

// Leaves name_ empty when all 20 attempts fail; a server the last attempt left running is stopped
// by the destructor.
VirtualDisplay::VirtualDisplay(int width, int height) {
    // Each test process takes display numbers of its own (from 100 up,
    // clear of the usual ones), trying the next when one is taken, so tests
    // run side by side never meet on a number.
    for (int attempt = 0; attempt < 20 && name_.isEmpty(); ++attempt) {
        // An attempt that failed the xdotool look may have left its server running, and a QProcess
        // cannot start again until that one ends.
        stop();
        // The numbers lie in 100 to 5099: process 1234 tries 100 + 8638 % 5000 = 3738 first, then
        // 3869.
        start(100 + (int(::getpid()) * 7 + attempt * 131) % 5000, width, height);
        // A reported number does not yet prove that clients get in, so a real one connects first;
        // clearing the name sends the loop on.
        if (!name_.isEmpty() && !tool("/usr/bin/xdotool", {"getdisplaygeometry"}))
            name_.clear();
    }
}

void VirtualDisplay::start(int number, int width, int height) {
    int fds[2];
    if (::pipe(fds) != 0)
        return;
    ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    // Xvfb writes the display number it took to the inherited pipe once it
    // accepts clients. Without -noreset it resets whenever its last client
    // leaves, and refuses the next one meanwhile: a look with xdotool just
    // before the program starts would shut the program out.
    server_.setProgram("/usr/bin/Xvfb");
    // The write end has no close-on-exec flag, so the server inherits it under the very number
    // given to -displayfd.
    server_.setArguments({":" + QString::number(number), "-displayfd", QString::number(fds[1]),
                          "-screen", "0", QString("%1x%2x24").arg(width).arg(height), "-nolisten",
                          "tcp", "-noreset"});
    server_.setStandardOutputFile(QProcess::nullDevice());
    server_.setStandardErrorFile(QProcess::nullDevice());
    server_.start();
    // Once the server holds its own copy, the write end here must be closed, or a server that dies
    // would not show as end of file below.
    const bool started = server_.waitForStarted(10000);
    ::close(fds[1]);
    QByteArray written;
    QElapsedTimer clock;
    clock.start();
    // Polling in slices of 100 ms lets the 20 second bound be looked at even when nothing is
    // written.
    while (started && !written.endsWith('\n') && clock.elapsed() < 20000) {
        pollfd p{fds[0], POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0)
            continue;
        char c;
        if (::read(fds[0], &c, 1) != 1)
            break;
        written += c;
    }
    ::close(fds[0]);
    // Without the newline the number may be cut short, so it is dropped; "3738\n" becomes ":3738".
    if (written.endsWith('\n'))
        name_ = ":" + QString::fromLatin1(written.trimmed());
}

VirtualDisplay::~VirtualDisplay() { stop(); }

void VirtualDisplay::stop() {
    if (server_.state() == QProcess::NotRunning)
        return;
    server_.terminate();
    // A server still there after 5 seconds is killed; the wait after that collects it, and returns
    // at once if it is already gone.
    if (!server_.waitForFinished(5000))
        server_.kill();
    server_.waitForFinished(5000);
}

std::optional<QString> VirtualDisplay::tool(const QString& program, const QStringList& args) const {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", name_);
    p.setProcessEnvironment(env);
    p.start(program, args);
    // A program that cannot be started fails waitForFinished too; one still running after 10
    // seconds is killed as p goes out of scope.
    if (!p.waitForFinished(10000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return std::nullopt;
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

std::vector<VirtualDisplay::Shown> VirtualDisplay::windowsOf(qint64 pid) const {
    std::vector<Shown> windows;
    const auto ids =
        tool("/usr/bin/xdotool", {"search", "--onlyvisible", "--pid", QString::number(pid)});
    if (!ids)
        return windows;
    for (const QString& id : ids->split('\n', Qt::SkipEmptyParts)) {
        const auto shape = tool("/usr/bin/xdotool", {"getwindowgeometry", "--shell", id});
        const auto props = tool("/usr/bin/xprop", {"-id", id, "WM_NAME", "_NET_WM_WINDOW_TYPE"});
        if (!shape || !props)
            continue; // gone meanwhile
        // Takes one KEY=number line of the shell output: "X=-5" gives -5, as for a window partly
        // off the screen; a missing key gives 0.
        auto value = [&](const char* key) {
            const QRegularExpression re(QString("^%1=(-?\\d+)$").arg(key),
                                        QRegularExpression::MultilineOption);
            return re.match(*shape).captured(1).toInt();
        };
        const QRegularExpression name("WM_NAME\\(\\w+\\) = \"(.*)\"");
        windows.push_back({id, QRect(value("X"), value("Y"), value("WIDTH"), value("HEIGHT")),
                           name.match(*props).captured(1),
                           props->contains("_NET_WM_WINDOW_TYPE_SPLASH")});
    }
    return windows;
}

QString VirtualDisplay::missingTools() {
    const struct {
        const char* program;
        const char* package;
    } needed[] = {{"/usr/bin/Xvfb", "xvfb"},
                  {"/usr/bin/xdotool", "xdotool"},
                  {"/usr/bin/xprop", "x11-utils"}};
    for (const auto& n : needed) {
        if (!QFileInfo(n.program).isExecutable())
            return QString("%1 is not installed (Debian package %2)").arg(n.program, n.package);
    }
    return {};
}

QProcessEnvironment VirtualDisplay::programEnvironment(const QString& root) const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", root + "/home");
    env.insert("XDG_CONFIG_HOME", root + "/config");
    env.insert("XDG_RUNTIME_DIR", root + "/run");
    // Replaces a platform inherited from the test's own environment, such as offscreen, which
    // would show no window on this display.
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("DISPLAY", name_);
    return env;
}

} // namespace lumiver::test
