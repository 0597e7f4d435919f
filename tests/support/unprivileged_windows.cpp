// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/unprivileged.h"

// Windows has no root that passes every permission check: a case about
// permissions simply runs here.
namespace lumiver::test {

UnprivilegedRun runCaseUnprivileged() { return {}; }

bool becomeUnprivilegedIfAsked() { return true; }

} // namespace lumiver::test
