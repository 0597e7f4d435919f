#pragma once

// Every case starts as the program does on a fresh start, whether the test
// program runs one case or all of them: after each case the windows go away,
// the application has not ended, the real services, volume table and working
// folder are back, and the environment is as it was when the program started.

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
