#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <utility>
#include <vector>

#include <sys/types.h>

// Started programs: spawning without a shell, collecting them when they end,
// and watching what a program reports in its first seconds.
namespace lumiver::launcher {

// What the launcher learns when a watched child ends.
struct Ending {
    int status = 0;     // as waitpid reports it
    bool early = false; // within the first seconds after the start
    QByteArray tail;    // the last of what it wrote on its error output then
};

struct SpawnRequest {
    QByteArray program;                                         // absolute path, executed as is
    QList<QByteArray> argv;                                     // argv[0] included
    QByteArray workdir;                                         // empty: ours
    std::vector<std::pair<QByteArray, QByteArray>> environment; // set for the child only
    // The child's error output goes through us for its first seconds (relayed
    // to ours byte for byte, its tail kept) and to a relay after.
    bool watchErrorOutput = false;
    // When set, called once the child has ended; a non-empty result is told
    // to the user when no handler runs.
    std::function<QString(const Ending&)> onEnd;
};

// Starts the request; returns the pid, or 0 with errno set when the program
// could not be started. Never waits for the child.
pid_t spawn(const SpawnRequest& request);

// Shows text in a message box as soon as no handler runs.
void tellLater(const QString& text);

// How long a started program counts as just started.
inline constexpr int kEarlyMs = 5000;

} // namespace lumiver::launcher
