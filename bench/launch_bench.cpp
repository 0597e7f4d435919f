// SPDX-License-Identifier: GPL-3.0-or-later
// A launch click: from the click on Label1 to the return of its handler,
// with a stand-in JCS that sleeps, against starting that program directly.
#include <QApplication>
#include <QFile>
#include <QListView>
#include <QMouseEvent>
#include <spawn.h>
#include <sys/wait.h>

#include "benches.h"
#include "windows/form1.h"

// Times a launch click on the form against a bare posix_spawn of the same script. The bench
// prepares a folder with a script and one level, opens it in the form and selects the level by a
// synthetic click. It then wraps the label's handler so that the moment of its return is recorded,
// and alternates the two measurements. Both sides hand their times over in nanoseconds, and the
// handler is put back before the row is written.
extern char** environ;

namespace lumiver::bench {

namespace {

void click(QWidget* widget, QPoint at) {
    const QPoint global = widget->mapToGlobal(at);
    // The last two button arguments are the button that changed and those held after the event:
    // left and left for the press, left and none for the release.
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

} // namespace

void benchLaunch(Report& report, const Context& ctx, Form1& form) {
    const char* kLaunch = "launch click on Label1 (JCS)";
    if (!form.Label1.Click) {
        report.notBuilt(kLaunch, "<= 5 ms");
        return;
    }
    const std::string game = ctx.workDir + "/launch-game";
    makeFolder(game);
    const std::string jcs = game + "/JCS";
    // exec lets sleep take over the shell's process, so the spawned pid itself lives for about a
    // second. A handler that waited for the program would show up as roughly 1 s against the 5 ms
    // limit.
    writeFile(jcs, "#!/bin/sh\nexec sleep 1\n", 0755);
    writeFile(game + "/castle1.j2l", "level");
    form.Picture1.setVisible(false);
    form.Dir1.openFolder(QFile::decodeName(QByteArray::fromStdString(game)));
    QCoreApplication::processEvents();

    // The level selected, as the user does it.
    auto* levels = qobject_cast<QListView*>(form.Level.widget());
    if (levels && levels->model()->rowCount() > 0)
        click(levels->viewport(), levels->visualRect(levels->model()->index(0, 0)).center());
    const QString level = form.LevelName.text();

    // Zero means that the handler has not returned since the last click.
    std::int64_t returned = 0;
    const Handler original = form.Label1.Click;
    form.Label1.Click = [&] {
        original();
        returned = nowNs();
    };
    QWidget* label = form.Label1.widget();
    const int before = int(shownMessages().size());
    std::vector<pid_t> started;
    auto lumiver = [&] {
        returned = 0;
        const std::int64_t start = nowNs();
        click(label, label->rect().center());
        if (!returned)
            throw std::runtime_error("the click on Label1 raised no Click");
        const double ns = double(returned - start);
        // Work the click has posted runs here, after the time is taken.
        QCoreApplication::processEvents();
        return ns;
    };
    // The least a launch needs: starting the program, by its path.
    const std::string argument = level.isEmpty() ? std::string() : level.toStdString();
    auto floor = [&] {
        std::string program = jcs, arg = argument;
        // With no level the array ends after the program name, so no empty argument is passed.
        char* argv[] = {program.data(), arg.empty() ? nullptr : arg.data(), nullptr};
        pid_t pid = 0;
        const std::int64_t start = nowNs();
        const int rc = ::posix_spawn(&pid, jcs.c_str(), nullptr, nullptr, argv, environ);
        const double ns = double(nowNs() - start);
        if (rc != 0)
            throw std::runtime_error("cannot start the stand-in JCS");
        started.push_back(pid);
        return ns;
    };
    const Paired p = alternate(ctx.quick ? 10 : 100, lumiver, floor);
    form.Label1.Click = original;
    // Reaped only now, so that waiting for the sleepers does not hold up the rounds.
    for (pid_t pid : started)
        ::waitpid(pid, nullptr, 0);

    const double l = p.lumiverMedian(), f = p.floorMedian();
    Row row{kLaunch,
            formatTime(l),
            formatTime(f),
            l / f,
            "<= 5 ms",
            atMost(l, 5e6),
            "click to handler return, median of " + std::to_string(p.lumiver.size()) +
                " launches; floor: posix_spawn of the stand-in; level " +
                (level.isEmpty() ? std::string("none (not selectable yet)") : level.toStdString())};
    // A message added since the count was taken marks a failed launch, however fast the clicks
    // were.
    if (int(shownMessages().size()) > before) {
        row.verdict = Row::Verdict::Missed;
        row.note += "; the launch failed: " + shownMessages().back();
    }
    report.add(row);
}

} // namespace lumiver::bench
