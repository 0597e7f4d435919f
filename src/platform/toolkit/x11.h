// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <xcb/xcb.h>

class QWidget;

// What the window layer asks of X11 itself, where Qt offers no call: only
// on the xcb platform, from the interface thread, over Qt's own connection.
namespace lumiver::x11 {

// Qt's connection to the X server; null on every other platform.
xcb_connection_t* connection();

// The atom of that name, made once and kept; XCB_ATOM_NONE when the server
// gives none.
xcb_atom_t atom(const char* name);

// The native window of a top-level widget, made now if it does not exist yet.
xcb_window_t windowOf(QWidget* topLevel);

} // namespace lumiver::x11
