// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Every case starts as the program does on a fresh start, whether the test
// program runs one case or all of them: after each case the windows go away
// without raising events, the application has not ended, no message box or
// helper timer of the case is left, the environment and the locale are as
// they were when the test program started, and the pointer rests where no
// case points. Services and volume tables are put back by their owners
// (RecordingServices, TestVolumeTable); the working folder stays the one
// last entered (enterFolder) while it exists, so a folder shared by every
// case of a test program is entered once.

#include <QObject>

namespace lumiver::test {

// Installs the reset after each case; call once, before RUN_ALL_TESTS().
void resetAfterEachCase();

// Parent for helper objects (timers that answer message boxes, ...) that must
// not outlive the case that made them.
QObject* caseScope();

// Puts everything back as described above; runs after each case.
void resetApplication();

} // namespace lumiver::test
