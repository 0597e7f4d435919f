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

// Adds `content` at the end of the file at `path`, which must exist. Empty
// when it worked, else why not.
std::string appendFileBytes(const QByteArray& path, std::string_view content);

// A folder made at `path` (mode 0755 where modes exist); false when it
// could not be made.
bool makeFolder(const QByteArray& path);

// Whether anything stands at `path`, the path's last name not followed
// when it is a link.
bool entryExists(const QByteArray& path);

// Removes the file (or link, or empty folder on Windows) at `path`; false
// when it could not.
bool removeEntry(const QByteArray& path);
// Renames `from` to `to`, replacing a file there as rename(2) does; false
// when it could not.
bool renameEntry(const QByteArray& from, const QByteArray& to);

// A link at `path` to `target` (a symbolic link; on Windows one made without
// the right to make links fails). Empty when it worked, else why not.
std::string makeLink(const QByteArray& target, const QByteArray& path);

// Makes `path` the process's working folder; false when it could not.
bool changeWorkingFolder(const QByteArray& path);
// The process's working folder; empty when it cannot be told.
QByteArray workingFolder();

// When the entry at `path` was last written, in nanoseconds since the
// platform's epoch (for ordering only); -1 when it cannot be told.
qint64 modifiedNs(const QByteArray& path);

// Every name in a folder, hidden ones too (a stray temporary shows here);
// empty when the folder cannot be read.
std::set<std::string> allEntries(const QByteArray& folder);
// The same names as raw bytes, sorted.
std::vector<QByteArray> entriesOf(const QByteArray& folder);

// Every entry of a folder with its bytes: a whole folder compared at once.
std::vector<std::pair<QByteArray, FileBytes>> folderContents(const QByteArray& folder);

// Whether the test runs under Wine, which cannot show some of Windows' ways
// and is slow to make thousands of files.
bool underWine();

} // namespace lumiver::test
