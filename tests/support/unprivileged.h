// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Cases about permissions: root passes every permission check, so a closed
// file or folder shows nothing to root. Run as root, such a case runs again
// in a fresh copy of its test program, started for that one case, which
// gives up root for an unprivileged user before anything else (before
// QApplication, before the case's fixtures are made); the copy's result is
// the case's result. The copy is started with posix_spawn, never a fork of
// this process with its threads. Not as root, the case simply runs here.
//
//   TEST(DeleteFile, RefusesInAReadOnlyFolder) {
//       LUMIVER_RUN_UNPRIVILEGED();
//       ...
//   }
//
// A fixture's SetUp has run by then; as root its files are made once more
// in the copy, by the unprivileged user.

#include <string>

namespace lumiver::test {

struct UnprivilegedRun {
    // True when the case ran in the copy: the caller returns at once.
    bool ranElsewhere = false;
    // Why the copy skipped the case (or could not give up root); empty when
    // it passed or failed (its failures are already reported as the case's).
    std::string skipped;
};

// As root, runs the current case in the unprivileged copy and reports its
// failures here; otherwise does nothing.
UnprivilegedRun runCaseUnprivileged();

// For the test program's main, before QApplication exists: when this program
// is the copy started for one case, gives up root for good, gives itself a
// home of its own and records the case's result for the program that
// started it. False, with the reason on stderr, when it could not give up
// root; main then ends at once.
bool becomeUnprivilegedIfAsked();

} // namespace lumiver::test

#define LUMIVER_RUN_UNPRIVILEGED()                                                                 \
    do {                                                                                           \
        const ::lumiver::test::UnprivilegedRun unprivilegedRun_ =                                  \
            ::lumiver::test::runCaseUnprivileged();                                                \
        if (unprivilegedRun_.ranElsewhere) {                                                       \
            if (!unprivilegedRun_.skipped.empty())                                                 \
                GTEST_SKIP() << unprivilegedRun_.skipped;                                          \
            return;                                                                                \
        }                                                                                          \
    } while (false)
