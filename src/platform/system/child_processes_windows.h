// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "platform/system/child_processes.h"

// Started programs on Windows: CreateProcessW with a command line the
// program reads back exactly, and a watch on the process handle in the
// application's event loop. QtCore only.
namespace lumiver::launcher {

struct WindowsStart {
    QString program;       // the program file's full path
    QStringList arguments; // after the program's own name
    QString workdir;       // empty: ours
    // When set, called on the application's thread once the program has
    // ended; Ending::status is its exit code.
    std::function<void(const Ending&)> onEnd;
};

// The command line that CommandLineToArgvW (and the C runtime's own reading)
// takes apart into exactly `program` and then `arguments`, whatever blanks,
// quotes and backslashes they hold.
QString commandLineFor(const QString& program, const QStringList& arguments);

// Starts the program from any thread, in a normal window, never through a
// command interpreter; returns its process id, or 0 with the system's error
// number in `error`. Never waits for it.
qint64 startProcess(const WindowsStart& start, unsigned long& error);

} // namespace lumiver::launcher
