#pragma once

#include <QString>
#include <cstdint>

namespace lumiver::fileservices {

// POSIX file services behind SystemServices. Paths are decoded names (see
// file_names.h); doubled separators count as one. Each throws lumiver::Error whose
// what() names the file and the system's reason.
std::int64_t fileLength(const QString& path);
void deleteFile(const QString& path);
void copyFile(const QString& source, const QString& target);

} // namespace lumiver::fileservices
