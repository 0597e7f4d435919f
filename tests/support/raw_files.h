// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Files and folders looked at in bytes, as the system holds them, without Qt
// decoding a name on the way.

#include <QByteArray>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace lumiver::test {

// The whole content of a file, or nothing when it cannot be opened or read.
// Opened without blocking, so a named pipe put in a file's place does not
// hang the test.
std::optional<std::string> fileBytes(const QByteArray& path);

// A file's bytes as a value that whole folders are compared by: only a
// regular file that could be read is `readable`; a folder, a FIFO or a file
// closed to us compare alike, and nothing that is not a regular file is
// ever opened.
struct FileBytes {
    bool readable = false;
    QByteArray bytes;
    bool operator==(const FileBytes&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const FileBytes& f) {
    return os << (f.readable ? "" : "(unreadable) ") << f.bytes.size() << " bytes";
}

FileBytes readBytes(const QByteArray& path);

// Writes `content` as the whole file at `path` with exactly `mode` (not the
// umask's), made anew or over what is there; with `mustBeNew`, refuses a
// name that exists. Empty when it worked, else why not.
std::string writeFileBytes(const QByteArray& path, std::string_view content, mode_t mode = 0644,
                           bool mustBeNew = false);

// Every name in a folder, hidden ones too (a stray temporary shows here);
// empty when the folder cannot be read.
std::set<std::string> allEntries(const QByteArray& folder);
// The same names as raw bytes, sorted.
std::vector<QByteArray> entriesOf(const QByteArray& folder);

// Every entry of a folder with its bytes: a whole folder compared at once.
std::vector<std::pair<QByteArray, FileBytes>> folderContents(const QByteArray& folder);

} // namespace lumiver::test
