// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>

namespace lumiver {

// What one name was at one moment: whether it named anything, and then the
// device, file serial number, type, size and modification time. Another
// file put under the name (a copy, a new version, a link) differs in one of
// them.
struct FileStamp {
    bool exists = false;
    std::uint64_t device = 0;
    std::uint64_t serial = 0;
    std::uint32_t type = 0;
    std::int64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;
    bool operator==(const FileStamp&) const = default;
};

// The identity of a selected file, taken when its details were shown and
// checked again when the file is acted on: the entry itself (a link as the
// link), which a deletion compares, and the file that opening the name
// reaches, which a copy compares. Unknown: nothing was taken, nothing is
// compared.
struct FileIdentity {
    bool known = false;
    FileStamp entry;
    FileStamp file;
    bool operator==(const FileIdentity&) const = default;
};

// A selected file's details: its length (nothing when the name reaches no
// file) and its identity.
struct FileDetails {
    std::optional<std::int64_t> length;
    FileIdentity identity;
};

} // namespace lumiver
