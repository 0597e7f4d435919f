// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the file services' twins throw inside themselves when a step fails;
// each twin turns it into the caller's FileError with its own sentence.
// Included by file_services_*.cpp alone.

#include <cerrno>
#include <string>
#include <utility>

#include "platform/system/file_error.h"

namespace lumiver::fileservices {

// A step that failed: the errno value (on Windows, the one a POSIX twin
// would have met), what kind of failure it is to the caller and the reason:
// words of our own, or the system's in the C library's words.
struct Failure {
    int code;
    std::string reason;
    FileFailure kind;
    FileSide side;
};

inline FileFailure kindOf(int code) {
    if (code == EEXIST)
        return FileFailure::Exists;
    if (code == EACCES || code == EPERM || code == EROFS)
        return FileFailure::Refused;
    return FileFailure::Other;
}

// A failure of the file itself, its kind read from the code. A reason left
// empty (the POSIX twin's way) stands for the C library's words for the
// code, filled in where the failure is raised.
[[noreturn]] inline void fail(int code, std::string reason = {}) {
    throw Failure{code, std::move(reason), kindOf(code), FileSide::Source};
}

[[noreturn]] inline void failFolder(int code, FileFailure kind, FileSide side, std::string reason) {
    throw Failure{code, std::move(reason), kind, side};
}

} // namespace lumiver::fileservices
