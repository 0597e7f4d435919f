// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A program the test started, looked at from outside while it runs.

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <optional>

namespace lumiver::test {

// The working folder of the running process `pid`, in the support's bytes
// and with "/" or "\" as the system gives it (no trailing separator but at a
// root); empty when it cannot be told.
QByteArray workingFolderOf(qint64 pid);

#ifdef _WIN32
// Waits, for at most `boundMs`, until the process's first thread waits for
// input: its command line is taken and its first window made. False on
// time-out or when it has ended.
bool waitUntilTakingInput(qint64 pid, int boundMs);

// A top-level window of a running program, as the system names it.
using WindowId = quintptr;

// Waits, for at most `boundMs`, until the process shows a top-level window
// whose caption is `caption`, or any when there is none; 0 on time-out or
// when the process has ended.
WindowId waitForShownWindow(qint64 pid, const std::optional<QString>& caption, int boundMs);

// What a user does to a window: its close button or Alt+F4 (WM_CLOSE), and
// a key typed into it.
bool askToClose(WindowId window);
bool typeKey(WindowId window, char key);

// The user's session ends as Windows ends it: every top-level window of the
// process is asked whether it may end (WM_QUERYENDSESSION), then told that
// it ends (WM_ENDSESSION); once they have all answered, the system may end
// the process at any moment, and here it is ended at once. False when a
// window refused or an answer did not come in `boundMs`. With `onlyWindow`,
// only that window is told, as for a program whose one top-level window it
// is, and the process is ended as soon as it has answered.
bool endSession(qint64 pid, int boundMs, WindowId onlyWindow = 0);
#endif

} // namespace lumiver::test
