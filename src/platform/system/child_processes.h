// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>
#include <functional>
#include <utility>
#include <vector>

#include <sys/types.h>

// Started programs: spawning without a shell, collecting them when they end,
// and watching what a program reports in its first seconds. QtCore only: the
// watching runs in the application's event loop and shows nothing itself.
namespace lumiver::launcher {

// What the launcher learns when a watched child ends.
struct Ending {
    pid_t pid = 0;
    int status = 0;        // as waitpid reports it
    qint64 afterMs = 0;    // how long after its start it ended
    QByteArray firstWords; // the last of what it wrote on its error output in its first seconds
};

struct SpawnRequest {
    QByteArray program;     // executed as is
    QList<QByteArray> argv; // argv[0] included
    QByteArray workdir;     // empty: ours
    // When >= 0, an open folder that becomes the child's working folder
    // instead of workdir, before a program relative to it ("./JCS") is found.
    int workdirFd = -1;
    std::vector<std::pair<QByteArray, QByteArray>> environment; // set for the child only
    // The child's error output goes through us for its first seconds (relayed
    // to ours byte for byte, its tail kept) and to a relay after.
    bool watchErrorOutput = false;
    // When set, called on the application's thread once the child has ended.
    std::function<void(const Ending&)> onEnd;
};

// Starts the request from any thread; returns the pid, or 0 with errno set
// when the program could not be started. Never waits for the child. Without
// a QCoreApplication the child is collected by a later spawn and not watched.
pid_t spawn(const SpawnRequest& request);

// Whether children are collected through pidfds, else by a timer that looks
// a few times a second. Tests turn them off, as a kernel before 5.3 or a
// sandbox would; returns the setting replaced.
bool usePidfds(bool use);

} // namespace lumiver::launcher
