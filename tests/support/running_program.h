// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A program the test started, looked at from outside while it runs.

#include <QByteArray>
#include <QtGlobal>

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
#endif

} // namespace lumiver::test
