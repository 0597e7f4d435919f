// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "platform/system/error.h"

namespace lumiver {

// What kind of failure a file service met, in words a caller can act on.
enum class FileFailure {
    Other,         // any other reason; reason() says which
    Exists,        // the target is there already, or is the source itself
    Refused,       // permission denied, or a read-only medium
    FolderChanged, // the folder's path now names another folder
    FolderGone,    // the folder cannot be opened any more
    FileChanged,   // the name is no longer the file that was selected, or none
};

// Which folder of the call a folder failure is about.
enum class FileSide { Source, Target };

// A failed file service: what() is the whole sentence, reason() the system's
// reason (or ours) alone.
class FileError : public Error {
public:
    FileError(const std::string& what, int code, FileFailure failure, FileSide side,
              std::string reason)
        : Error(what, code), failure_(failure), side_(side), reason_(std::move(reason)) {}
    FileFailure failure() const { return failure_; }
    FileSide side() const { return side_; }
    const std::string& reason() const { return reason_; }

private:
    FileFailure failure_;
    FileSide side_;
    std::string reason_;
};

} // namespace lumiver
