// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Files and folders looked at in bytes, as the system holds them, without Qt
// decoding a name on the way.

#include <QByteArray>
#include <optional>
#include <set>
#include <string>

namespace lumiver::test {

// The whole content of a file, or nothing when it cannot be opened or read.
// Opened without blocking, so a named pipe put in a file's place does not
// hang the test.
std::optional<std::string> fileBytes(const QByteArray& path);

// Every name in a folder, hidden ones too (a stray temporary shows here);
// empty when the folder cannot be read.
std::set<std::string> allEntries(const QByteArray& folder);

} // namespace lumiver::test
