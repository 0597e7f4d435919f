// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace lumiver {

// Starts a detached thread running routine(argument), with the signals that
// end the program blocked in it. Returns 0, or the system's error number
// when no thread can be had. The one place threads of the program's own are
// made, so that a test can refuse them (the machine never refuses root).
int startThread(void* (*routine)(void*), void* argument);

// What startThread() does: the system's own start, which a test's version
// of startThread() calls when it does not refuse.
int startSystemThread(void* (*routine)(void*), void* argument);

// Whether a thread may end while the program goes on. Not with mingw's
// runtime on Windows: a thread that used Qt's regular expressions (reading a
// picture does, through the image plugins) crashes as it ends, in the
// destructor of Qt's thread-local PCRE2 stack, which runs after the runtime
// freed the thread's storage. Work that would take a thread of its own for a
// while is done where it is needed instead.
bool threadsMayEnd();

// Names the calling thread as the system shows it (at most 15 bytes), so a
// look from outside (/proc, a debugger) tells the program's threads apart.
void nameThisThread(const char* name);

} // namespace lumiver
