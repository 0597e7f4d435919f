// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace lumiver {

// Gives the memory freed so far back to the system once the step now running
// is over, with what its undo record kept: the allocator keeps freed memory
// for reuse, which after a folder of many thousand entries is tens of MiB the
// program no longer needs. Asked several times before then, it runs once.
// From the interface thread.
void giveFreedMemoryBackSoon();

} // namespace lumiver
