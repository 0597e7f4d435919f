// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

namespace lumiver {

// SIGTERM, SIGINT and SIGHUP, the signals that end the program, reach it
// through one thread of its own: every other thread has them blocked, from
// the start of main() on (so Qt's threads, made later, inherit the mask),
// and the signal thread takes them with sigwaitinfo. So no signal can cut a
// thread short halfway through a step, and a copy's named temporary is
// always removed.

// Blocks the ending signals in the calling thread; call first in main().
void blockEndingSignals();

// Starts the signal thread. For the first signal it calls `quit` there,
// which asks the program to end as "Quit Program" does (it may only post to
// the interface thread) and returns whether it could; the program then ends
// through its normal path and calls endAfterSignal() last. Without `quit`,
// when it could not, for a second signal, or when the program has not
// ended a while after the first, the program ends at once by the signal,
// the copies' named temporaries removed first. Without a thread to be had,
// the signals are let through as the system delivers them.
void startEndingSignalThread(std::function<bool(int signal)> quit = {});

// What the program does last before it may be ended (keeping the folder
// shown). The end of the session can end the process as soon as its windows
// have answered, before main() goes on: there these steps run on the
// interface thread before the answer. main() runs them too; they must bear
// being run twice.
void setLastSteps(std::function<void()> steps);

// Removes the named temporaries of the copies under way and, when a signal
// asked the program to end, ends it by that signal, as if it had not been
// caught. Call at the very end of main(), with nothing left to do.
void endAfterSignal();

// A named temporary of a copy, kept where the signal thread and the end of
// the program find it, so that it is removed when the program ends while
// it exists. Each step that makes, names or removes the file runs inside
// the registry's lock, so that the removal at the end meets either no file
// or one that is registered; the end waits for a step at most a moment (a
// step stuck on a dead file system must not hold it).
class RegisteredTemporary {
public:
    RegisteredTemporary() = default;
    ~RegisteredTemporary();
    RegisteredTemporary(const RegisteredTemporary&) = delete;
    RegisteredTemporary& operator=(const RegisteredTemporary&) = delete;

    // Runs `make` under the lock; when it returns true, the file `name` of
    // the folder `dirFd` (a descriptor that stays open while registered) is
    // registered. Returns what `make` returned.
    bool create(int dirFd, const char* name, const std::function<bool()>& make);
    // Runs `act` (a rename, an unlink) under the lock; when it returns true,
    // the file is gone from its name and is forgotten. Returns what `act`
    // returned.
    bool settle(const std::function<bool()>& act);

    // While one lives, the copy is in a call that writes the file (and holds
    // it: no one can remove it meanwhile). The end waits a moment for such
    // a call; one that does not return, on a file system that stopped
    // answering, leaves the file there for a later copy to sweep.
    class Writing {
    public:
        explicit Writing(const RegisteredTemporary* temporary);
        ~Writing();
        Writing(const Writing&) = delete;
        Writing& operator=(const Writing&) = delete;

    private:
        int slot_;
    };

private:
    int slot_ = -1;
};

} // namespace lumiver
