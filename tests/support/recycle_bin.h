// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace lumiver::test {

// How the tests' stand-in for the Windows shell answers a delete. Wine's
// shell cannot move files to a Recycle Bin, and the real one must never
// take the tests' files: on Windows a stand-in takes the shell's place
// (recycle_bin.h in the system layer) and moves what it is given into a
// folder of the tests' own. On Linux the desktop's Trash is already a
// folder of the tests' own (XDG_DATA_HOME), and these do nothing.
struct ShellAnswers {
    bool wouldRecycle = true;    // the shell says the file would go to the Bin
    long deleteResult = 0;       // S_OK, or the failure the shell meets deleting
    long makeResult = 0;         // a failure: no shell operation can be made
    bool notImplemented = false; // the operation answers E_NOTIMPL, as Wine's
};
void useTestRecycleBin(const QString& folder, const ShellAnswers& answers = {});

// What the stand-in was asked since useTestRecycleBin: its operation flags
// and how many deletes it carried out.
struct ShellRecord {
    unsigned long flags = 0;
    int deletes = 0;
};
ShellRecord shellRecord();

} // namespace lumiver::test
