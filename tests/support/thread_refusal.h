// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A system out of threads, as the program meets it: this library's version
// of the program's one place that starts threads (platform/system/thread_start.h)
// refuses while a refusal lives, and counts what it refused. Threads that
// exist already (a worker started earlier) go on.

namespace lumiver::test {

class ThreadRefusal {
public:
    ThreadRefusal();
    ~ThreadRefusal();
    ThreadRefusal(const ThreadRefusal&) = delete;
    ThreadRefusal& operator=(const ThreadRefusal&) = delete;

    // Threads asked for and refused since the refusal began.
    int refused() const;
};

} // namespace lumiver::test
