// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

// The pointer over Lumiver's windows says that a program is starting, from
// the click that started it until another window takes the focus from the
// one that had it (the program's own, as a rule), the program ends, or
// startSpans().busyMs have passed. A later start takes over from an earlier
// one. `program` is the started process's id.
namespace lumiver::launcher {

// From any thread; shown once the application's thread gets to it.
void showStartingPointer(qint64 program);
// Called on the application's thread when a started program has ended.
void startingProgramEnded(qint64 program);
// The ordinary pointer again, at once.
void endStartingPointer();
// Whether the pointer says so now.
bool startingPointerShown();

} // namespace lumiver::launcher
