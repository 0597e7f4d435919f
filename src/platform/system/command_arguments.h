// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayList>

namespace lumiver {

// The parts of the command line that differ by platform.

// The program's arguments after its own name, as the bytes of names
// (platform/system/file_names.h): on Windows read again from the UTF-16
// command line, since `argv` there holds only what the ANSI code page can
// spell.
QByteArrayList commandArguments(int argc, char** argv);

// Whether there is no display server to open windows on: X11's or Wayland's
// where Qt would pick one by default. Windows' desktop is always there.
bool displayMissing();

} // namespace lumiver
