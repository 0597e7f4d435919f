// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Started programs the test process left running or uncollected.

#include <string>
#include <sys/types.h>
#include <vector>

namespace lumiver::test {

struct ChildProcess {
    pid_t pid = 0;
    char state = '?'; // as /proc tells it: 'Z' for ended and not collected
};

// This process's children, running or ended and not collected, from /proc.
std::vector<ChildProcess> childProcesses();

// "1234 (state Z) 1240 (state S)", for a failure message.
std::string describe(const std::vector<ChildProcess>& children);

// This process's children that have ended and were not collected, from /proc.
std::vector<pid_t> zombieChildren();

// Turns the event loop until no child of this process is left a zombie, for
// at most `boundMs` (a bound against hanging, not a speed goal); true when
// none is left.
bool zombiesCollectedWithin(int boundMs);

// Turns the event loop until this process has no child at all, running or
// uncollected, for at most `boundMs`; true when none is left.
bool childrenGoneWithin(int boundMs);

#if defined(_WIN32)
// Turns the event loop until no handle to the ended child `pid` or to one of
// its threads is left open anywhere, for at most `boundMs`: its id no longer
// opens it. True when none is. (Linux's like of a handle kept is the zombie
// above.) Wine lets an ended process go a moment after its last handle closed.
bool releasedWithin(pid_t pid, int boundMs);
#endif

} // namespace lumiver::test
