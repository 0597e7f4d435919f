// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

namespace lumiver {

// File names are bytes on Linux. The program carries them as QString, decoded
// losslessly: valid UTF-8 decodes as usual, and every byte of an invalid
// sequence becomes the lone surrogate U+DC00 + byte (as Python's
// "surrogateescape"). Encoding maps those back, so a name read from a folder
// always names the same entry when the program acts on it.
// On Windows names are UTF-16 and the QString is the name itself, unpaired
// surrogates included; its bytes are the generalised UTF-8 that gives an
// unpaired surrogate its own three bytes (WTF-8), so that the pair of
// functions is exact there too.
QString decodeName(const QByteArray& bytes);
QByteArray encodeName(const QString& name);

// The copy of a decoded name that the window shows. One to one: names that
// differ never show alike, and nothing in a name can hide, break or reorder
// the text. Printable characters and the blank show as they are; the rest
// shows as an escape that begins with a backslash:
//   \n \t \r       newline, tab, carriage return
//   \x01 .. \x1f    the other controls below U+0020, and \x7f for DEL
//   \x80 .. \xff    a byte that is not UTF-8 (a real U+FFFD shows as itself)
//   \u{202E}       an invisible or direction-changing character: format
//                  characters (U+202E, U+200B, U+FEFF ...), blanks other than
//                  U+0020, line and paragraph separators, the controls
//                  U+0080 to U+009F, a lone surrogate
//   \\ (doubled)   a backslash that would otherwise read as the start of an
//                  escape, being followed by what shows as a backslash, n, t,
//                  r, x or u; any other backslash shows as itself (on Windows
//                  every one: it is the separator, never part of a name)
// Only the shown copy changes: the program acts on the name itself.
QString displayName(const QString& name);

// A name as it stands inside a sentence: its shown copy between U+2068 FIRST
// STRONG ISOLATE and U+2069 POP DIRECTIONAL ISOLATE, so that even a name in a
// right-to-left script cannot reorder the words around it.
QString isolatedName(const QString& name);

// A sentence of the program's fit to show (a message, a caption): names put
// in with isolatedName() keep their isolation and line breaks stay; every
// other control or invisible character shows as displayName() shows it.
QString displayText(const QString& text);

// Every run of separators collapsed to one (a directory text at "/" is "//");
// on Windows "/" counts as "\" and a leading "\\" of a network path stays.
QByteArray collapseSeparators(const QByteArray& path);

// The path a file service hands to the system: encoded, separators collapsed.
QByteArray nativePath(const QString& path);

// A byte with ASCII A-Z turned to a-z; every other byte as it is. Names are
// compared so, never through the locale.
constexpr char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// The separator the platform appends to a directory path, and whether two
// paths that differ only in letter case name the same entry.
#ifdef _WIN32
inline constexpr char16_t kSeparator = u'\\';
inline constexpr Qt::CaseSensitivity kPathCase = Qt::CaseInsensitive;
#else
inline constexpr char16_t kSeparator = u'/';
inline constexpr Qt::CaseSensitivity kPathCase = Qt::CaseSensitive;
#endif

// Path without a trailing separator, except at the root; doubled separators
// collapsed. Used to compare directory paths. On Windows "/" becomes "\",
// the drive letter lower case and a root keeps its separator ("c:\").
QString normalizeDirectory(const QString& path);

// Whether the path names a folder from a root ("/x", "c:\x", "\\server\x").
bool isAbsolutePath(const QString& path);

// The root of the tree an absolute path lies in: "/"; on Windows its drive's
// "c:\" or its share's "\\server\share\".
QString rootOf(const QString& path);

// Whether the (normalised) path is a root, which alone ends in a separator.
bool isRootDirectory(const QString& path);

// The local path a file URL's path names, its percent-encoding undone:
// "/home/ana/x" on Linux, "/C:/Games/x" is "c:\Games\x" on Windows; empty
// when it names none (a null byte, no root).
QString pathOfFileUrl(const QByteArray& urlPath);

// A folder's path and a name in it: "/" + "x" is "/x", "/a" + "x" is "/a/x".
QString joinPath(const QString& folder, const QString& name);

} // namespace lumiver
