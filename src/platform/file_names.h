#pragma once

#include <QByteArray>
#include <QString>

namespace lumiver {

// File names are bytes on Linux. The program carries them as QString, decoded
// losslessly: valid UTF-8 decodes as usual, and every byte of an invalid
// sequence becomes the lone surrogate U+DC00 + byte (as Python's
// "surrogateescape"). Encoding maps those back, so a name read from a folder
// always names the same entry when the program acts on it.
QString decodeName(const QByteArray& bytes);
QByteArray encodeName(const QString& name);

// A copy of a decoded name fit to show: escaped bytes become U+FFFD.
QString displayName(const QString& name);

// Every run of separators collapsed to one (a directory text at "/" is "//").
QByteArray collapseSeparators(const QByteArray& path);

// The path a file service hands to the system: encoded, separators collapsed.
QByteArray nativePath(const QString& path);

// A byte with ASCII A-Z turned to a-z; every other byte as it is. Names are
// compared so, never through the locale.
constexpr char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// The separator the platform appends to a directory path.
inline constexpr char16_t kSeparator = u'/';

// Path without a trailing separator, except at the root; doubled separators
// collapsed. Used to compare directory paths.
QString normalizeDirectory(const QString& path);

} // namespace lumiver
