// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

// What the launcher needs to know about wine and the Windows programs it runs.
namespace lumiver::launcher {

// True when the file's PE header says it is a 32-bit (i386) Windows program.
// A file that is no PE program (a DOS program, a .com file, a stub) is not.
bool isWindows32BitProgram(const QByteArray& path);
// The same for the entry `name` of the open folder `folderFd`.
bool isWindows32BitProgramIn(int folderFd, const QByteArray& name);

// Whether wine can run 32-bit programs here. Debian ships the 32-bit loader as
// /usr/lib/wine/wine (package wine32:i386) beside the 64-bit one,
// /usr/lib/wine/wine64 (package wine64); its /usr/bin/wine picks between
// them. Only that layout missing its 32-bit half counts as missing: a wine
// laid out otherwise (built by hand, from wine's own packages) is trusted.
bool wine32BitLoaderMissing();

// The folder Debian's wine loaders are looked for in; tests point it at a
// folder of their own. Returns the folder it replaces.
QByteArray setWineLoaderFolder(const QByteArray& folder);

// The Wine prefix a program in `folder` belongs to: the nearest of folder and
// its ancestors that holds drive_c and system.reg and that the user could
// have made (the folder and system.reg the user's, the folder and drive_c
// not writable by group or others); empty when there is none. A prefix that
// fails the test is passed over as if it were not there. folder is absolute.
QByteArray winePrefixOf(const QByteArray& folder);

} // namespace lumiver::launcher
