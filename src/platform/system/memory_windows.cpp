// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/memory.h"

namespace lumiver {

// The Windows heap gives freed regions back to the system itself.
void giveFreedMemoryBackSoon() {}

} // namespace lumiver
