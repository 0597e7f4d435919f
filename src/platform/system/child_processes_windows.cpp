// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/child_processes.h"

#include <cerrno>

namespace lumiver::launcher {

// Stub until CreateProcessW is used here: nothing starts.
pid_t spawn(const SpawnRequest&) {
    errno = ENOSYS;
    return 0;
}

// Stub: Windows has no pidfds; a process handle tells when a child ends.
bool usePidfds(bool) { return false; }

// Stub: no started program's error output passes through us yet.
void handOverErrorOutput() {}

} // namespace lumiver::launcher
