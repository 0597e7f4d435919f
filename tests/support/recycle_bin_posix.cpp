// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/recycle_bin.h"

namespace lumiver::test {

// The Trash on Linux is the tests' own through XDG_DATA_HOME.
void useTestRecycleBin(const QString&, const ShellAnswers&) {}

ShellRecord shellRecord() { return {}; }

} // namespace lumiver::test
