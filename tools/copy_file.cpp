// SPDX-License-Identifier: GPL-3.0-or-later
// Copies one file with the program's own copy service, so that tests can
// limit or end a copy from outside the process, as the system would:
//
//   lumiver-copy-file [--stop-in-copy] SOURCE TARGET
//
// Exit status 0 when copied; 1 with the failure's sentence on stderr when
// not; 2 for a wrong command line. With --stop-in-copy the copy stops after
// its first chunk, before the copy has a name: the tool prints "copying" on
// stdout and waits there until a signal ends it.

#include <QString>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <thread>

#include "platform/system/ending_signals.h"
#include "platform/system/file_names.h"
#include "platform/system/file_services.h"

namespace {
bool stopInCopy = false;
} // namespace

// In place of the program's own, which does nothing: with --stop-in-copy the
// copy halts at its first chunk until a signal ends the tool.
void lumiver::fileservices::copyChunkDone(std::int64_t) {
    if (!stopInCopy)
        return;
    std::fputs("copying\n", stdout);
    std::fflush(stdout);
    for (;;)
        std::this_thread::sleep_for(std::chrono::hours(1));
}

int main(int argc, char** argv) {
    // The signals end the tool as they end the program: through the signal
    // thread, which removes a copy's named temporary first.
    lumiver::blockEndingSignals();
    lumiver::startEndingSignalThread();
    int first = 1;
    bool stop = false;
    if (argc > 1 && std::strcmp(argv[1], "--stop-in-copy") == 0) {
        stop = true;
        first = 2;
    }
    if (argc - first != 2) {
        std::fprintf(stderr, "usage: %s [--stop-in-copy] SOURCE TARGET\n", argv[0]);
        return 2;
    }
    stopInCopy = stop;
    try {
        lumiver::fileservices::copyFile(lumiver::decodeName(argv[first]),
                                        lumiver::decodeName(argv[first + 1]));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
