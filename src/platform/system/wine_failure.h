// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// Wine's own failures to start a Windows program, known by what wine says.
namespace lumiver::launcher {

// What the user can do about a start through wine that failed, told from its
// wait status and what it wrote on its error output in its first seconds;
// `prefix` is the Wine prefix it ran in. Empty when it is none of the known
// failures:
// - a prefix made without 32-bit support (exit status 53, "could not load
//   kernel32.dll"): make the prefix again with it;
// - a registry file Wine could not read ("system.reg:12: Unrecognized line"):
//   which file and line, and how to mend it;
// - a file Wine could not read as a program ("Bad EXE format for Z:\..."),
//   as after Wine renewed a prefix whose registry is damaged: which file.
QString wineFailureAdvice(int waitStatus, const QByteArray& errorOutput, const QByteArray& prefix);

} // namespace lumiver::launcher
