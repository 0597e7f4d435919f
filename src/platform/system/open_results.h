// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// What the launcher's twins answer alike for a document's open.
namespace lumiver::launcher {

// What the old shell's open call returns: a number above 32 when it started,
// else why not.
constexpr std::intptr_t kFileNotFound = 2;
constexpr std::intptr_t kNoAssociation = 31;
constexpr std::intptr_t kStarted = 42;

// What an open returns before its file is looked up: kNoAssociation for an
// action other than the default "open" (in any case), which is the only one
// offered; kFileNotFound for no file; 0 when the look-up goes on.
std::intptr_t refusedBeforeLookUp(const char* operation, const char* file);

} // namespace lumiver::launcher
