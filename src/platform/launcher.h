#pragma once

#include <cstdint>

#include "platform/launch_line.h"

namespace lumiver::launcher {

// Starts exactly the item of a "start ..." line, never through a shell, with
// the line's rest as its one argument; returns a task number (> 0) at once.
// Throws lumiver::Error, with a sentence for the user, when the item cannot be
// started. What a started program reports later (an early failure, an opener
// with no program for the item) is told in a message box once no handler runs.
long launch(const StartLine& line, int windowStyle);

// The old shell's document-open call on the desktop's opener.
std::intptr_t shellExecute(void* owner, const char* operation, const char* file,
                           const char* parameters, const char* directory, int showCommand);

// Hands the error output of every program still in its first seconds to a
// relay at once, as happens before Lumiver ends.
void handOverErrorOutput();

} // namespace lumiver::launcher
