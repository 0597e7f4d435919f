// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "platform/system/error.h"

namespace lumiver {

// What a service says where this build cannot do its work yet (a twin still
// to be written): a failure the user reads, never a success.
[[noreturn]] inline void notAvailable(const std::string& what) {
    throw Error(what + " is not available in Lumiver for Windows yet.");
}

} // namespace lumiver
