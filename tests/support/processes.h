// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Started programs the test process left uncollected.

#include <sys/types.h>
#include <vector>

namespace lumiver::test {

// This process's children that have ended and were not collected, from /proc.
std::vector<pid_t> zombieChildren();

// Turns the event loop until no child of this process is left a zombie, for
// at most `boundMs` (a bound against hanging, not a speed goal); true when
// none is left.
bool zombiesCollectedWithin(int boundMs);

} // namespace lumiver::test
