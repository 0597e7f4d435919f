// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How long a started program is looked after, from its start.
namespace lumiver::launcher {

struct StartSpans {
    // Its first seconds: its error output goes through us, and a failure is
    // told with the last of what it wrote.
    int earlyMs = 5000;
    // A failure up to then is still told; a later end is the player's own doing.
    int toldMs = 60000;
    // The longest the pointer says that a program is starting.
    int busyMs = 15000;
};

inline StartSpans& startSpansStorage() {
    static StartSpans spans;
    return spans;
}

inline const StartSpans& startSpans() { return startSpansStorage(); }

// Tests that would otherwise wait a minute shorten the spans; returns the
// ones replaced. Set on the application's thread while nothing runs.
inline StartSpans setStartSpans(const StartSpans& spans) {
    const StartSpans previous = startSpansStorage();
    startSpansStorage() = spans;
    return previous;
}

} // namespace lumiver::launcher
