#pragma once

#include <QString>
#include <cstdint>

namespace lumiver::launcher {

// Starts the one item that a "start ..." command line names, never through a
// shell; returns a task number (> 0) at once. Throws lumiver::Error when the
// line names nothing that can be started.
long launch(const QString& commandLine, int windowStyle);

// The old shell's document-open call on the desktop's opener.
std::intptr_t shellExecute(void* owner, const char* operation, const char* file,
                           const char* parameters, const char* directory, int showCommand);

} // namespace lumiver::launcher
